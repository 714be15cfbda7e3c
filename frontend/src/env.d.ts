// The development-only pretend program (a classic script without exports).
declare module '*/fake-shell.js';
