import { afterEach, beforeEach, vi } from 'vitest';

// Diagnostics the page writes to the console are expected in tests that provoke failures;
// tests that care look at the spy.
const consoleError = vi.spyOn(console, 'error').mockImplementation(() => {});

beforeEach(() => {
  consoleError.mockClear();
});

afterEach(() => {
  vi.useRealTimers();
});
