// The common shape of an action whose request runs under a busy flag.

import { connectionFailure, refusal } from "../../core/answers";
import type { Answer } from "../../core/api";
import type { BusyFlag } from "./state";
import type { WorkspaceStore } from "./store";

/**
 * One action's request under its busy flag. `accept` handles a reply with `ok`
 * and returns false when it holds nothing usable; a refusal shows the service's
 * `error` or `fallback`, a request without an answer `noAnswer` when given,
 * else "连接失败:…". The flag clears however the request ends.
 */
export async function busyRequest<A extends Answer>(
  store: WorkspaceStore,
  flag: BusyFlag,
  fallback: string,
  send: () => Promise<A>,
  accept: (reply: A) => unknown,
  noAnswer?: string,
): Promise<void> {
  store.setBusy(flag, true);
  try {
    const reply = await send();
    if (reply.ok !== true || (await accept(reply)) === false) store.alert(refusal(reply, fallback));
  } catch (error) {
    store.alert(noAnswer ?? connectionFailure(error));
  } finally {
    store.setBusy(flag, false);
  }
}
