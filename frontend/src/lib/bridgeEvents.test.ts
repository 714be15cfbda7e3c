import { afterEach, describe, expect, it, vi } from 'vitest';
import { holdSession, listenToProgress, takeEventMessages, type ProgressEvent } from './bridge';

afterEach(() => {
  vi.unstubAllGlobals();
});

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

describe('listenToProgress in the web mode', () => {
  it('is ready once the stream answers, delivers its events, and lets it go on stop', async () => {
    const count: ProgressEvent = { event: 'count', kind: 'commands-sent', done: 50, total: 121 };
    let push!: (text: string) => void;
    const body = new ReadableStream<Uint8Array>({
      start: (controller) => (push = (text) => controller.enqueue(new TextEncoder().encode(text))),
    });
    let signal: AbortSignal | undefined;
    vi.stubGlobal(
      'fetch',
      vi.fn(async (_address: string, request: RequestInit) => {
        signal = request.signal ?? undefined;
        return new Response(body, { status: 200 });
      }),
    );
    const heard: ProgressEvent[] = [];

    const events = listenToProgress((event) => heard.push(event));
    await events.ready;
    push(`data: ${JSON.stringify(count)}\n\n`);
    await vi.waitFor(() => expect(heard).toEqual([count]));
    events.stop();
    expect(signal?.aborted).toBe(true);
  });

  it.each([
    ['an older program without events', async () => new Response('not found', { status: 404 })],
    ['no connection', async () => Promise.reject(new TypeError('network error'))],
  ])('is ready all the same with %s', async (_case, answer) => {
    vi.stubGlobal('fetch', vi.fn(answer));
    await expect(listenToProgress(() => {}).ready).resolves.toBeUndefined();
  });
});

describe('holdSession in the browser window', () => {
  it('holds a progress stream for the page, opens it again when it ends, and gives up once refused', async () => {
    const answers = [
      () => Promise.reject(new TypeError('network error')),
      async () => new Response(': keep-alive\n\n', { status: 200 }),
      async () => new Response('busy', { status: 503 }),
      async () => new Response('forbidden', { status: 403 }),
    ];
    const fetched = vi.fn((_address: string) => answers.shift()!());
    vi.stubGlobal('fetch', fetched);
    await holdSession(0);
    expect(fetched.mock.calls.map(([address]) => address)).toEqual(Array(4).fill('/bridge/events'));
    expect(answers).toEqual([]);
  });

  it('holds none in the desktop window', async () => {
    const fetched = vi.fn();
    vi.stubGlobal('fetch', fetched);
    vi.stubGlobal('window', { __mireloui: { call: async () => null } });
    await holdSession(0);
    expect(fetched).not.toHaveBeenCalled();
  });
});
