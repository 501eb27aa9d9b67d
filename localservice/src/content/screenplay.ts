import { eraOf, type Era, type Person } from "./cast.js";
import { chineseNumber, hash, Random } from "./random.js";
import { placesOf, type DramaSeed } from "./world.js";

const TITLES = [
  "重生归来",
  "初露锋芒",
  "步步为营",
  "当众打脸",
  "旧案重提",
  "暗流涌动",
  "真相浮现",
  "以牙还牙",
  "绝地反击",
  "身世之谜",
  "风云再起",
  "破局",
  "针锋相对",
  "局中局",
  "尘埃落定",
];

export function episodeTitle(drama: DramaSeed, episodeNo: number): string {
  const order = new Random(drama.seed ^ 0x9e3779b9).sample(TITLES.slice(1), TITLES.length - 1);
  const name = episodeNo === 1 ? TITLES[0]! : order[(episodeNo - 2) % order.length]!;
  return `第${episodeNo}集 ${name}`;
}

const SYNOPSES = [
  "{H}在{P}与{M}重逢，两人各怀心思，达成了一笔秘密交易。",
  "{V}设局陷害{H}，却在众目睽睽之下被反将一军。",
  "{H}发现{M}手里握着三年前那晚的关键证据。",
  "{S}带来意外消息：当年的知情人还活着，就在{P}。",
  "{V}狗急跳墙，把{H}骗到{P}，{M}及时赶到。",
  "{H}与{M}的关系被人拍下，流言一夜之间传遍全城。",
  "{H}当众揭开{V}的真面目，却发现背后另有主谋。",
  "{M}的身世之谜浮出水面，{H}陷入两难。",
];

function fill(template: string, names: Record<string, string>): string {
  return template.replace(/\{([A-Z])\}/g, (_, key: string) => names[key] ?? "");
}

function castNames(drama: DramaSeed, random: Random): Record<string, string> {
  const [heroine, hero, villain, ...others] = drama.cast;
  return {
    H: heroine?.name ?? "女主",
    M: hero?.name ?? "男主",
    V: villain?.name ?? "反派",
    S: others[0]?.name ?? hero?.name ?? "男主",
    P: random.pick(placesOf(drama)),
  };
}

/** The one-line plot of an episode; the first follows the logline. */
export function episodeSynopsis(drama: DramaSeed, episodeNo: number): string {
  if (episodeNo === 1) return drama.logline;
  const random = new Random(drama.seed ^ hash(`synopsis ${episodeNo}`));
  return fill(random.pick(SYNOPSES), castNames(drama, random));
}

/** A proposal for the episode after `lastEpisodeNo`, continuing from it. */
export function suggestSynopsis(drama: DramaSeed, lastEpisodeNo: number): string {
  const random = new Random(drama.seed ^ hash(`suggest ${lastEpisodeNo}`));
  const hooks = ["上一集的反转余波未平，", "紧接上集，", "三天后，", "风波过后，"];
  return `${random.pick(hooks)}${fill(random.pick(SYNOPSES), castNames(drama, random))}`;
}

const NARRATION = [
  "三年前的今天，{H}死在了这里。",
  "这一次，她不会再让任何人决定自己的命运。",
  "没有人知道，这场热闹背后藏着怎样的杀机。",
  "雨越下越大，像是要把所有的痕迹都冲刷干净。",
  "而此刻，真正的猎人才刚刚入场。",
  "她等这一天，已经等了整整三年。",
  "命运的齿轮，从这一刻开始转动。",
  "谁也没有注意到，角落里有一双眼睛正看着这一切。",
];

const ACTIONS: Record<Era, string[]> = {
  modern: [
    "{H}推门而入，环顾四周",
    "{V}手中的香槟杯一晃，酒洒在裙摆上",
    "{M}放下手中的文件，抬眼看向门口",
    "{H}把一只U盘轻轻放在桌上",
    "众人面面相觑，议论声四起",
    "{V}脸色骤变，下意识后退一步",
    "{M}脱下外套，披在{H}肩上",
    "窗外一道闪电划过，照亮{H}冷静的脸",
    "{S}气喘吁吁地跑进来，手里攥着手机",
  ],
  ancient: [
    "{H}掀开珠帘，缓步而入",
    "{V}手中的团扇一顿，笑意僵在脸上",
    "{M}放下茶盏，指节轻叩桌案",
    "{H}将一枚玉佩放在案上",
    "众人面面相觑，窃窃私语",
    "{V}脸色煞白，踉跄着后退半步",
    "{M}解下大氅，披在{H}肩上",
    "烛火一晃，映出{H}冷静的侧脸",
    "{S}提着灯笼匆匆赶来，压低了声音",
  ],
};

const LINES: Record<string, string[]> = {
  女主: [
    "你以为我还是三年前那个任人摆布的人吗？",
    "这份证据，你最好亲自看一看。",
    "欠我的，我会一样一样拿回来。",
    "我给过你机会，是你自己不要。",
    "别急，好戏才刚刚开始。",
    "我只问一次，那天晚上你在哪里？",
    "从今天起，谁也别想再替我做决定。",
    "你怕的不是我，是真相。",
    "这一局，我陪你们慢慢下。",
    "谢谢你，但这一步我必须自己走。",
    "原来如此……那就更不能放过他们了。",
  ],
  男主: [
    "跟我走，这里不安全。",
    "我查了三年，终于等到你回来。",
    "谁动她，就是跟我过不去。",
    "你想做什么尽管去做，剩下的交给我。",
    "这件事，比你想的要复杂得多。",
    "我不问你为什么回来，只问你需不需要我。",
    "有人在盯着你，从你进门那一刻起。",
    "查到了，那笔钱最后流向了一个人。",
  ],
  反派: [
    "姐姐，你怎么会在这里？",
    "证据呢？空口无凭，谁会信你？",
    "你斗不过我的，从来都斗不过。",
    "别忘了，你现在拥有的一切是谁给的。",
    "好啊，那我们就走着瞧。",
    "你以为他会站在你那边？天真。",
    "今天这口气，我迟早要讨回来。",
    "有些事，知道得太多可不是好事。",
  ],
  配角: [
    "你终于回来了！这三年你去哪儿了？",
    "我打听到了，那晚的记录被人动过手脚。",
    "快走，他们的人已经到了。",
    "这事儿要是传出去，可就收不了场了。",
    "我都替你捏把汗，你倒是一点都不慌。",
    "外面全是人，咱们从后门走。",
    "放心，嘴巴我最严了。",
    "有人托我带句话，说今晚老地方见。",
  ],
};

const TIMES = ["日", "夜", "晨", "黄昏"];

function sceneHeading(index: number, place: string, random: Random): string {
  const number = index + 1;
  // The opening scene keeps the plain form, which the script inspector names as the current scene.
  if (index > 0 && random.next() < 0.4) return `【第${chineseNumber(number)}场 ${place}】`;
  return `第${number}场 ${place} ${random.pick(TIMES)} ${random.pick(["内", "外"])}`;
}

/** Lines drawn without repeats within an episode, per role. */
class Lines {
  private readonly decks = new Map<string, string[]>();

  constructor(private readonly random: Random) {}

  next(person: Person): string {
    const role = LINES[person.role] ? person.role : "配角";
    let deck = this.decks.get(role);
    if (!deck?.length) {
      deck = this.random.sample(LINES[role]!, LINES[role]!.length);
      this.decks.set(role, deck);
    }
    return `${person.name}：${deck.pop()!}`;
  }
}

/** Scenes per episode grow with its planned length. */
const sceneCount = (durationSec: number): number =>
  durationSec <= 60 ? 2 : durationSec <= 150 ? 3 : 4;

/** An episode's screenplay: scene headings, narration, bracketed action and dialogue. */
export function writeScreenplay(
  drama: DramaSeed,
  episodeNo: number,
  synopsis: string,
  variant = 0,
): string {
  const era = eraOf(drama.genres, drama.logline);
  const random = new Random(drama.seed ^ hash(`episode ${episodeNo} ${synopsis} ${variant}`));
  const names = castNames(drama, random);
  const places = random.sample(placesOf(drama), 4);
  const [heroine] = drama.cast;
  const lines: string[] = [];
  const dialogue = new Lines(random);
  const narration = random.sample(NARRATION, NARRATION.length);
  let actions: string[] = [];
  const action = () => {
    if (actions.length === 0) actions = random.sample(ACTIONS[era], ACTIONS[era].length);
    return `（${fill(actions.pop()!, names)}）`;
  };
  const scenes = sceneCount(drama.durationSec);
  for (let s = 0; s < scenes; s++) {
    if (s > 0) lines.push("");
    lines.push(sceneHeading(s, places[s % places.length]!, random));
    if (s === 0) lines.push(`旁白：${synopsis.replace(/\s+/g, " ").slice(0, 80)}`);
    else if (random.next() < 0.6) lines.push(`旁白：${fill(narration.pop()!, names)}`);
    const others = drama.cast.slice(1);
    const partner = random.pick(others.length ? others : drama.cast);
    const speakers = [heroine ?? partner, partner];
    const beats = random.int(4, 6);
    lines.push(action());
    for (let b = 0; b < beats; b++) {
      lines.push(dialogue.next(speakers[b % 2]!));
      if (b === Math.floor(beats / 2)) lines.push(action());
    }
    if (s === scenes - 1) {
      lines.push(action());
      lines.push(`旁白：${fill(narration.pop()!, names)}`);
    }
  }
  return lines.join("\n");
}
