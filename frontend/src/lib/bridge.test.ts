import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

// The token is read from the address fragment when the module loads.
async function loadBridge(fragment: string) {
  history.replaceState(null, '', `/${fragment}`);
  vi.resetModules();
  return import('./bridge');
}

function replyWith(status: number, body: string) {
  const fetchMock = vi.fn(async () => new Response(body, { status }));
  vi.stubGlobal('fetch', fetchMock);
  return fetchMock;
}

afterEach(() => {
  vi.unstubAllGlobals();
  delete window.__mireloui;
});

describe('web mode', () => {
  it('posts the call with the token from the fragment and returns the result', async () => {
    const bridge = await loadBridge('#token=a1b2c3');
    const fetchMock = replyWith(200, '{"result":"http://192.168.1.1/staticRoutes"}');

    await expect(bridge.GetRouterWebURL('http://192.168.1.1', 'staticRoutes')).resolves.toBe('http://192.168.1.1/staticRoutes');

    expect(fetchMock).toHaveBeenCalledTimes(1);
    const [address, request] = fetchMock.mock.calls[0] as unknown as [string, RequestInit];
    expect(address).toBe('/bridge/call');
    expect(request.method).toBe('POST');
    expect((request.headers as Record<string, string>)['X-Bridge-Token']).toBe('a1b2c3');
    expect(JSON.parse(String(request.body))).toEqual({
      name: 'App.GetRouterWebURL',
      args: ['http://192.168.1.1', 'staticRoutes'],
    });
  });

  it('passes records and lists as plain JSON, in argument order', async () => {
    const bridge = await loadBridge('#token=t');
    const fetchMock = replyWith(200, '{"result":null}');

    await bridge.AddRoutes('Wireguard0', ['C:\\a.bat'], ['https://example.org/b.bat']);
    await bridge.Quit();

    const bodies = fetchMock.mock.calls.map((call) => JSON.parse(String((call as unknown as [string, RequestInit])[1].body)));
    expect(bodies).toEqual([
      { name: 'App.AddRoutes', args: ['Wireguard0', ['C:\\a.bat'], ['https://example.org/b.bat']] },
      { name: 'runtime.Quit', args: [] },
    ]);
  });

  it.each([
    ['an error reply', 200, '{"error":"ошибка авторизации: bad password"}', 'ошибка авторизации: bad password'],
    ['a refused token', 403, 'forbidden', 'программа отклонила вызов App.TestRouterConnection: HTTP 403'],
    ['a reply that is not JSON', 200, '<html>', 'непонятный ответ программы на вызов App.TestRouterConnection'],
  ])('rejects with a BridgeError on %s', async (_case, status, body, text) => {
    const bridge = await loadBridge('#token=t');
    replyWith(status, body);

    const failure = await bridge.TestRouterConnection({ url: 'u', login: 'l', password: 'p' }).catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(bridge.BridgeError);
    expect((failure as Error).message).toBe(text);
  });

  it('rejects when the program cannot be reached', async () => {
    const bridge = await loadBridge('#token=t');
    vi.stubGlobal(
      'fetch',
      vi.fn(async () => Promise.reject(new TypeError('Failed to fetch'))),
    );
    await expect(bridge.ShowWgInterfaces()).rejects.toThrow(/нет связи с программой \(App\.ShowWgInterfaces\)/);
  });
});

describe('window transport', () => {
  beforeEach(() => {
    replyWith(500, 'must not be used');
  });

  it('is used when the shell provides it and gets plain arguments', async () => {
    const bridge = await loadBridge('');
    const call = vi.fn(async () => [{ Id: 'Wireguard0', Description: '', Type: 'Wireguard' }]);
    window.__mireloui = { call };

    await expect(bridge.ShowWgInterfaces()).resolves.toEqual([{ Id: 'Wireguard0', Description: '', Type: 'Wireguard' }]);
    await bridge.ValidateAWGConfig({ url: 'u', login: 'l', password: 'p' }, { name: 'n', filePath: 'f' });

    expect(call.mock.calls).toEqual([
      ['App.ShowWgInterfaces', []],
      [
        'App.ValidateAWGConfig',
        [
          { url: 'u', login: 'l', password: 'p' },
          { name: 'n', filePath: 'f' },
        ],
      ],
    ]);
    expect(fetch).not.toHaveBeenCalled();
  });

  it.each([
    ['an Error', new Error('ошибка чтения conf файла: exists'), 'ошибка чтения conf файла: exists'],
    ['a bare text', 'dialog failed', 'dialog failed'],
  ])('turns a rejection with %s into a BridgeError with the same text', async (_case, reason, text) => {
    const bridge = await loadBridge('');
    window.__mireloui = { call: vi.fn(async () => Promise.reject(reason)) };

    const failure = await bridge.OpenFileDialog().catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(bridge.BridgeError);
    expect((failure as Error).message).toBe(text);
  });
});

describe('readTokenFromFragment', () => {
  it.each([
    ['#token=abc', 'abc'],
    ['#x=1&token=a%2Bb', 'a+b'],
    ['', ''],
    ['#tokens=abc', ''],
  ])('%j gives %j', async (fragment, token) => {
    const { readTokenFromFragment } = await import('./bridge');
    expect(readTokenFromFragment(fragment)).toBe(token);
  });
});
