import { describe, expect, it } from 'vitest';
import { BridgeError } from './bridge';
import { connectionNameFromPath, describeError, fileNameOf, ROUTER_MODE_TEXT, stripColourSequences, UNKNOWN_ERROR_TEXT } from './text';

describe('describeError', () => {
  it.each([
    ['an error object', new Error('ошибка авторизации: timeout'), 'ошибка авторизации: timeout'],
    ['a failed bound call', new BridgeError('URL роутера не введен'), 'URL роутера не введен'],
    ['a text', 'plain text', 'plain text'],
    ['an empty text', '', ''],
    [
      'the router-mode message inside a longer text',
      new Error('ошибка авторизации: router is not in router mode: extender'),
      ROUTER_MODE_TEXT,
    ],
    ['the router-mode message as a text', 'x router is not in router mode', ROUTER_MODE_TEXT],
    ['a number', 42, UNKNOWN_ERROR_TEXT],
    ['nothing', undefined, UNKNOWN_ERROR_TEXT],
    ['a plain object', { message: 'looks like an error' }, UNKNOWN_ERROR_TEXT],
  ])('%s', (_case, failure, shown) => {
    expect(describeError(failure)).toBe(shown);
  });
});

describe('stripColourSequences', () => {
  it.each([
    ['\u001b[31mred\u001b[0m text', 'red text'],
    ['\u001b[1;32mbold green\u001b[m', 'bold green'],
    ['line one\n\u001b[33mline two\u001b[0m', 'line one\nline two'],
    ['no colours [31m here', 'no colours [31m here'],
  ])('%j', (message, shown) => {
    expect(stripColourSequences(message)).toBe(shown);
  });
});

describe('file and connection names', () => {
  it.each([
    ['C:\\Users\\me\\Downloads\\office.conf', 'office.conf', 'office'],
    ['/home/me/vpn/home.conf', 'home.conf', 'home'],
    ['C:\\mixed/dir\\x.config.conf', 'x.config.conf', 'xig.conf'],
    ['/etc/wireguard/plain.txt', 'plain.txt', 'plain.txt'],
    ['bare.conf', 'bare.conf', 'bare'],
  ])('%s', (path, fileName, connectionName) => {
    expect(fileNameOf(path)).toBe(fileName);
    expect(connectionNameFromPath(path)).toBe(connectionName);
  });
});
