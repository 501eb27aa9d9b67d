import type { Plugin } from "vite";

export function imageSources(apiBaseUrl: string): string;
export function imagePolicy(apiBaseUrl: string): Plugin;
