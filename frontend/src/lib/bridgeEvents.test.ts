import { describe, expect, it } from 'vitest';
import { takeEventMessages } from './bridge';

describe('takeEventMessages', () => {
  it('delivers whole messages, skips keep-alive comments and keeps an unfinished rest', () => {
    const delivered: string[] = [];
    const rest = takeEventMessages('data: {"a":1}\n\n: keep-alive\n\ndata: {"b":2}\n\ndata: {"c"', (json) => delivered.push(json));
    expect(delivered).toEqual(['{"a":1}', '{"b":2}']);
    expect(rest).toBe('data: {"c"');
    takeEventMessages(rest + ':3}\n\n', (json) => delivered.push(json));
    expect(delivered.at(-1)).toBe('{"c":3}');
  });
});
