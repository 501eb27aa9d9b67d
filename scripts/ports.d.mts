// Types of scripts/ports.mjs for the TypeScript that imports it.
export declare const ports: {
  readonly service: number;
  readonly devServer: number;
  readonly lookService: number;
  readonly e2eService: number;
  readonly e2eApp: number;
  readonly exportService: number;
};
export declare function loopback(port: number): string;
