// The development-only pretend program (a classic script without exports).
declare module '*/fake-shell.js';

// The page's unit tests run in Node; the one Node module they use (the page itself never does).
declare module 'node:child_process' {
  export function execFileSync(file: string, args: string[], options: { encoding: 'utf8' }): string;
}
