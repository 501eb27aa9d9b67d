// How an episode's screenplay reaches the service: the one place that says when
// a save is sent, when it is sent again and what its answer means.
//
// - One save of an episode is out at a time; a save asked for meanwhile waits
//   and then sends the newest text asked for.
// - A save without an answer after SLOW_SAVE_MS counts as failed: it is no
//   longer waited for, so later saves go out; its answer, should it come, is
//   still read.
// - A failed text is sent again RETRY_MS after the failure, on the next blur,
//   when its episode is opened again, when the service answers again and
//   before the program ends (the callers ask; this file keeps the timer).
// - An older answer never settles newer text: when a save answers late and a
//   different text was sent after it, the service may hold either, so the
//   newest is sent again.

import { connectionFailure, refusal } from "../../../core/answers";
import type { Clock } from "../../../core/polls";
import type { Id } from "../../model/records";

/** A save without an answer for this long is said to have failed, and no longer waited for. */
export const SLOW_SAVE_MS = 10000;
/** A refused or unanswered save is sent again this long after it failed. */
export const RETRY_MS = 5000;

/** What a save needs of its episode's screenplay. */
export interface SavingHost {
  readonly episodeId: Id;
  saveScript(episodeId: Id, script: string): Promise<{ ok?: boolean; error?: string }>;
  clock: Clock;
  /** False once the workspace is left: no retry is planned then. */
  live(): boolean;
  /** The service has answered that it holds `text`. */
  stored(text: string): void;
  /** A save of `text` was refused (`reason`) or got no answer in time. */
  failed(text: string, reason: string): void;
  /** A late answer leaves open which text the service holds: `newest`, sent last, goes again. */
  doubted(newest: string): void;
  /** The text to send again: the failed one, if any. */
  failedText(): string | undefined;
}

interface Sent {
  serial: number;
  text: string;
}

export class ScriptSaving {
  /** The save waited for, if one is out. */
  private out: (Sent & { wait: unknown }) | undefined;
  /** The last save sent, waited for or not. */
  private last: Sent | undefined;
  private serials = 0;
  /** The newest text asked for while a save was out. */
  private next: string | undefined;
  private retryTimer: unknown = undefined;
  private idle: (() => void)[] = [];

  constructor(private readonly host: SavingHost) {}

  /** Stores `text` once the save out, if any, has ended. */
  send(text: string): void {
    if (this.out) this.next = text;
    else this.go(text);
  }

  /** The failed text, if any, sent again now. */
  retry(): void {
    const text = this.host.failedText();
    if (text !== undefined) this.send(text);
  }

  /** A save is waited for. */
  get busy(): boolean {
    return this.out !== undefined;
  }

  /** Settles when no save is waited for and none is waiting to go. */
  settled(): Promise<void> {
    if (!this.out) return Promise.resolve();
    return new Promise((resolve) => this.idle.push(resolve));
  }

  /** No retry any more (the workspace is left); saves out still end as they will. */
  stop(): void {
    this.host.clock.clearTimeout(this.retryTimer);
    this.retryTimer = undefined;
  }

  private go(text: string): void {
    const serial = ++this.serials;
    const wait = this.host.clock.setTimeout(
      () => this.ended(serial, "服务端没有应答"),
      SLOW_SAVE_MS,
    );
    this.out = { serial, text, wait };
    this.last = { serial, text };
    void this.answer(text).then((failure) => this.answered({ serial, text }, failure));
  }

  /** undefined when the service holds `text`, else why not. */
  private async answer(text: string): Promise<string | undefined> {
    try {
      const reply = await this.host.saveScript(this.host.episodeId, text);
      return reply.ok === true ? undefined : refusal(reply, "服务端拒绝了保存");
    } catch (error) {
      return connectionFailure(error);
    }
  }

  private answered(save: Sent, failure: string | undefined): void {
    if (this.out?.serial === save.serial) {
      this.ended(save.serial, failure);
      return;
    }
    // A late answer of a save no longer waited for: its failure was said when it was given up.
    if (failure !== undefined) return;
    const newest = this.last?.text ?? save.text;
    if (newest !== save.text) {
      this.host.doubted(newest);
      this.send(newest);
      return;
    }
    this.host.stored(save.text);
    this.retry(); // the service answers again
  }

  /** The save waited for has ended: stored (`failure` undefined), refused or given up. */
  private ended(serial: number, failure: string | undefined): void {
    const out = this.out;
    if (out?.serial !== serial) return;
    this.host.clock.clearTimeout(out.wait);
    this.out = undefined;
    if (failure === undefined) this.host.stored(out.text);
    else {
      this.host.failed(out.text, failure);
      this.planRetry();
    }
    const next = this.next;
    this.next = undefined;
    if (next !== undefined) this.go(next);
    else for (const resolve of this.idle.splice(0)) resolve();
  }

  private planRetry(): void {
    this.stop();
    if (!this.host.live()) return;
    this.retryTimer = this.host.clock.setTimeout(() => {
      this.retryTimer = undefined;
      this.retry();
    }, RETRY_MS);
  }
}
