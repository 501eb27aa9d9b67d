import { Random } from "./random.js";

export type Era = "modern" | "ancient";

/** One person of a drama: the world document's entry and the character record come from it. */
export interface Person {
  name: string;
  role: string;
  age: number;
  identity: string;
  story: string;
  appearance: string;
  voice: string;
}

const ANCIENT_WORDS = [
  "古装",
  "宫斗",
  "仙侠",
  "武侠",
  "宅斗",
  "穿越",
  "王爷",
  "皇",
  "宫",
  "侯府",
  "江湖",
  "修仙",
];

export function eraOf(genres: readonly string[], logline: string): Era {
  const text = `${genres.join(" ")} ${logline}`;
  return ANCIENT_WORDS.some((word) => text.includes(word)) ? "ancient" : "modern";
}

interface RoleTemplate {
  role: string;
  names: Record<Era, string[]>;
  ages: [number, number];
  identities: Record<Era, string[]>;
  stories: string[];
  looks: Record<Era, string[]>;
  voices: string[];
}

const ROLES: RoleTemplate[] = [
  {
    role: "女主",
    names: {
      modern: ["林晚", "苏念", "沈清欢", "江若溪", "许知意", "叶安然", "温以宁", "顾南汐"],
      ancient: ["沈青瓷", "苏挽月", "楚云裳", "谢婉宁", "萧明珠", "林照雪"],
    },
    ages: [22, 27],
    identities: {
      modern: ["豪门世家的大小姐", "设计工作室创始人", "落魄千金", "急诊科医生", "新晋律师"],
      ancient: ["侯府嫡女", "将军府独女", "被贬的郡主", "医馆女医"],
    },
    stories: [
      "曾被最信任的人背叛，一夜之间失去一切，醒来后决心改写结局。",
      "外表温婉，内心隐忍果决，习惯把锋芒藏在笑容后面。",
      "凡事只信证据，越是被逼到绝境越冷静。",
    ],
    looks: {
      modern: [
        "黑色长直发，杏眼，常穿米白色风衣，气质清冷",
        "齐肩短发，眉眼英气，一身剪裁利落的黑色西装",
        "微卷长发，皮肤白皙，淡妆，珍珠耳钉，浅色针织裙",
      ],
      ancient: [
        "乌发挽成单螺髻，素白衣裙外罩浅青披风，眉心一点朱砂",
        "高马尾束银冠，绛红劲装，腰佩短剑，眼神锐利",
        "云鬓簪白玉步摇，月白襦裙，神情淡然",
      ],
    },
    voices: ["清亮柔和的年轻女声", "低沉冷静的女声", "温柔而坚定的女声"],
  },
  {
    role: "男主",
    names: {
      modern: ["顾沉", "陆景琛", "傅时砚", "霍言深", "周屿白", "程野", "秦墨"],
      ancient: ["萧景珩", "顾长卿", "裴昭", "谢无咎", "燕北辰", "陆怀瑾"],
    },
    ages: [26, 31],
    identities: {
      modern: ["顾氏集团总裁", "刑警支队长", "神秘投资人", "天才外科医生"],
      ancient: ["摄政王", "镇北侯世子", "大理寺少卿", "隐世剑客"],
    },
    stories: [
      "冷面寡言，行事雷厉风行，却总在关键时刻出现在她身边。",
      "表面玩世不恭，暗中追查一桩旧案多年。",
      "手握重权，对任何人都留三分余地，唯独对她毫无防备。",
    ],
    looks: {
      modern: [
        "身形高大，短发利落，深灰色高定西装，腕戴机械表",
        "眉目深邃，黑色高领毛衣配长款大衣，神情冷峻",
        "略长碎发，白衬衫袖口挽起，笑起来有一颗虎牙",
      ],
      ancient: [
        "墨发玉冠，玄色锦袍绣暗金云纹，腰悬白玉佩",
        "一袭青衫，手执折扇，眉眼温润却暗藏锋芒",
        "银甲外披黑色大氅，剑眉星目，周身杀伐之气",
      ],
    },
    voices: ["低沉磁性的男声", "清朗温润的男声", "冷淡克制的男声"],
  },
];

type Persona = Omit<Person, "role">;

// Antagonists and supporting parts come as whole personas, so that name, age,
// looks and voice fit together.
const VILLAINS: Record<Era, Persona[]> = {
  modern: [
    {
      name: "林薇薇",
      age: 23,
      identity: "同父异母的妹妹",
      story: "人前楚楚可怜，人后步步算计，三年前那场意外正是她一手策划。",
      appearance: "栗色大波浪，精致浓妆，常穿粉色小香风套装",
      voice: "甜美却带刺的女声",
    },
    {
      name: "宋婉婷",
      age: 46,
      identity: "表面温柔的继母",
      story: "笑里藏刀，最擅长借别人的手除掉挡路的人。",
      appearance: "盘发一丝不乱，珍珠项链，墨绿色旗袍，笑容得体",
      voice: "柔和却冰冷的中年女声",
    },
    {
      name: "周浩",
      age: 30,
      identity: "前未婚夫",
      story: "野心写在脸上，为了家族公司可以出卖任何人。",
      appearance: "油头，金丝眼镜，酒红色西装，手上戴着婚戒",
      voice: "圆滑轻佻的男声",
    },
  ],
  ancient: [
    {
      name: "沈玉柔",
      age: 19,
      identity: "庶出的二小姐",
      story: "人前楚楚可怜，人后步步算计，当年的祸事正是她一手策划。",
      appearance: "发间满是金钗，桃红襦裙，眼尾上挑，笑意不达眼底",
      voice: "甜美却带刺的女声",
    },
    {
      name: "魏贵妃",
      age: 34,
      identity: "宫中宠妃",
      story: "笑里藏刀，最擅长借别人的手除掉挡路的人。",
      appearance: "凌云髻簪九尾凤钗，绛紫宫装，手中常捻一串佛珠",
      voice: "柔媚婉转的女声",
    },
    {
      name: "严嵩年",
      age: 52,
      identity: "当朝首辅",
      story: "门生遍布朝野，一句话便能定人生死。",
      appearance: "须发斑白，深紫官袍，目光阴沉",
      voice: "沙哑低缓的老年男声",
    },
  ],
};

const SUPPORTS: Record<Era, Persona[]> = {
  modern: [
    {
      name: "唐糖",
      age: 24,
      identity: "女主的闺蜜，娱乐记者",
      story: "嘴快心软，关键时刻总能带来意想不到的线索。",
      appearance: "圆脸短发，背帆布包，穿卫衣和牛仔裤",
      voice: "活泼爽朗的女声",
    },
    {
      name: "陈伯",
      age: 63,
      identity: "女主家的老管家",
      story: "看着女主长大，知道当年的不少秘密。",
      appearance: "头发花白，灰色马甲，戴老花镜",
      voice: "沉稳苍老的男声",
    },
    {
      name: "阿杰",
      age: 27,
      identity: "男主的特助",
      story: "话不多，办事滴水不漏，是男主最信任的人。",
      appearance: "寸头，黑色西装，耳戴通讯耳机",
      voice: "干脆利落的男声",
    },
  ],
  ancient: [
    {
      name: "小桃",
      age: 16,
      identity: "贴身丫鬟",
      story: "胆子小却忠心耿耿，替女主打探消息。",
      appearance: "双丫髻，浅粉比甲，笑起来有两个酒窝",
      voice: "清脆稚嫩的少女声",
    },
    {
      name: "福伯",
      age: 61,
      identity: "侯府老管家",
      story: "看着女主长大，知道当年的不少秘密。",
      appearance: "灰布长衫，背微驼，目光精明",
      voice: "沉稳苍老的男声",
    },
    {
      name: "青锋",
      age: 25,
      identity: "男主的暗卫",
      story: "来去无踪，只听命于男主一人。",
      appearance: "一身黑衣，面覆半张银色面具，腰悬长刀",
      voice: "冷硬简短的男声",
    },
  ],
};

function lead(template: RoleTemplate, era: Era, random: Random): Person {
  return {
    name: random.pick(template.names[era]),
    role: template.role,
    age: random.int(template.ages[0], template.ages[1]),
    identity: random.pick(template.identities[era]),
    story: random.pick(template.stories),
    appearance: random.pick(template.looks[era]),
    voice: random.pick(template.voices),
  };
}

/** The main cast of a drama: a heroine, a hero, an antagonist and one or two others. */
export function makeCast(seed: number, era: Era): Person[] {
  const random = new Random(seed ^ 0x5bd1e995);
  const supports = random.sample(SUPPORTS[era], random.int(1, 2));
  return [
    lead(ROLES[0]!, era, random),
    lead(ROLES[1]!, era, random),
    { ...random.pick(VILLAINS[era]), role: "反派" },
    ...supports.map((persona) => ({ ...persona, role: "配角" })),
  ];
}
