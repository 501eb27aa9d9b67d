import { refuse } from "../errors.js";
import type { Body } from "../validate.js";

export const FAULT_KINDS = [
  "error",
  "http500",
  "nonjson",
  "empty",
  "delay",
  "reset",
  "cut",
  "stall",
] as const;
export type FaultKind = (typeof FAULT_KINDS)[number];

export interface Fault {
  kind: FaultKind;
  error: string;
  ms: number;
  /** Calls left; undefined: until cleared. */
  times: number | undefined;
}

const DEFAULT_FAULT_ERROR = "模拟故障";

/** Scripted misbehaviour per operation name, for the browser tests. */
export class Faults {
  private readonly byOp = new Map<string, Fault>();

  constructor(private readonly operations: readonly string[]) {}

  set(body: Body): void {
    const op = body.op;
    if (typeof op !== "string" || !this.operations.includes(op)) return refuse("op 不是已知操作");
    const kind = body.kind as FaultKind;
    if (!FAULT_KINDS.includes(kind)) return refuse(`kind 需为 ${FAULT_KINDS.join(", ")} 之一`);
    const error = body.error === undefined ? DEFAULT_FAULT_ERROR : body.error;
    if (typeof error !== "string") return refuse("error 需为文本");
    const ms = body.ms ?? 0;
    if (typeof ms !== "number" || !Number.isFinite(ms) || ms < 0 || ms > 600_000) {
      return refuse("ms 需为 0 到 600000 之间的数");
    }
    const times = body.times;
    if (times !== undefined && (!Number.isInteger(times) || (times as number) < 1)) {
      return refuse("times 需为正整数");
    }
    this.byOp.set(op, { kind, error, ms, times: times as number | undefined });
  }

  /** The fault for this call of `op`, counting the call against its `times`. */
  take(op: string): Fault | undefined {
    const fault = this.byOp.get(op);
    if (!fault) return undefined;
    if (fault.times !== undefined) {
      fault.times -= 1;
      if (fault.times <= 0) this.byOp.delete(op);
    }
    return fault;
  }

  clear(): void {
    this.byOp.clear();
  }
}
