// What the page says for each way the network fails, as plain words any of which tells the
// person why (the page's texts name the thing that did not happen and then the reason), and
// the longest the page waits on one request or its body before it says so.
export const WAIT_MS = 20000;
// A drama's record is large: its body has a longer wait of its own.
export const DRAMA_BODY_WAIT_MS = 40000;

export const SAYS = {
  // The service took no notice: no answer within the wait.
  noAnswer: ["没有回应", "无响应", "未响应", "超时"],
  // The connection broke while the answer came.
  broken: ["中途断了", "连接中断", "连接断开", "断开"],
  // The service could not be reached at all.
  unreachable: ["无法连接", "连不上", "无法访问", "连接不上"],
  // A screenplay that did not reach the service (kept as a draft on this machine).
  notSaved: ["没有保存到服务端"],
  // The server's certificate is not valid.
  certificate: ["证书"],
};
