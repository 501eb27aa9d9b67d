// Types of localservice/harness/service.mjs for the TypeScript that imports it.
import type { ChildProcess } from "node:child_process";

export type ServiceAnswer = { status: number } & Record<string, any>;

export declare function callService(
  url: string,
  method: string,
  path: string,
  body?: unknown,
  token?: string,
): Promise<ServiceAnswer>;

export interface LocalService {
  child: ChildProcess;
  url: string;
  call(method: string, path: string, body?: unknown, token?: string): Promise<ServiceAnswer>;
  latestCode(email: string): Promise<string>;
  output(): string;
  stop(): Promise<void>;
}

export declare function startLocalService(options?: {
  port?: number;
  db?: string;
  speed?: number;
  echo?: boolean;
  timeoutMs?: number;
}): Promise<LocalService>;
