/** A refusal the user sees verbatim: answered as `{ ok: false, error }`. */
export class ApiError extends Error {}

export const refuse = (message: string): never => {
  throw new ApiError(message);
};

// Texts shared by several operations. The client recognises an expired
// session by the word 会话 in the balance answer, so every session refusal has it.
export const MSG = {
  sessionMissing: "未登录或会话已失效,请重新登录",
  sessionExpired: "会话已失效,请重新登录",
  badJson: "请求格式错误",
  tooLarge: "请求内容过大",
  notFound: "接口不存在",
  devLocalOnly: "开发接口只接受本机工具直接访问,不接受网页发来的请求",
  internal: "服务内部错误,请稍后再试",
  /** Also the error of a screenplay job the balance could not pay for. */
  noBalance: "余额不足",
  dramaMissing: "短剧不存在",
  episodeMissing: "剧集不存在",
  shotMissing: "分镜不存在",
  characterMissing: "人物不存在",
} as const;
