import { execFileSync } from 'node:child_process';
import { describe, expect, it } from 'vitest';
import { readyCommands, shellQuoted } from './commandLine';

/** The words a POSIX shell makes of a command line, each as the program would receive it. */
function shellWords(commandLine: string): string[] {
  const output = execFileSync('sh', ['-c', `for word in ${commandLine}; do printf '%s\\0' "$word"; done`], {
    encoding: 'utf8',
  });
  return output.split('\0').slice(0, -1);
}

const router = { url: 'http://192.168.1.1', login: 'admin', password: 'pa$$ word' };
const noRoutes = { interfaceId: '', batFiles: [], batUrls: [] };

describe('shellQuoted', () => {
  it.each([
    'admin',
    '',
    'two words',
    "it's",
    "''",
    '$(reboot) `id` $HOME ${PATH}',
    '; rm -rf ~ #',
    '\\ back\\slash "double" *.bat ~',
    '-starts-with-a-dash',
    'Маршруты на кириллице.bat',
  ])('the shell reads %j back as one word, unchanged', (value) => {
    expect(shellWords(shellQuoted(value))).toEqual([value]);
  });
});

describe('readyCommands', () => {
  it('without a chosen interface offers the router commands only, never the password', () => {
    const commands = readyCommands(router, noRoutes);
    expect(commands.map(({ text }) => text)).toEqual([
      "mirelo --router='http://192.168.1.1' --login='admin' check",
      "mirelo --router='http://192.168.1.1' --login='admin' interfaces",
    ]);
    expect(JSON.stringify(commands)).not.toContain('pa$$');
  });

  it("takes the interface and the route form's lists, files first, each a word of its own", () => {
    const routes = {
      interfaceId: 'Wireguard0',
      batFiles: ['/home/user/my lists/work.bat'],
      batUrls: ['https://example.org/a.bat?x=1&y=2'],
    };
    const commands = readyCommands(router, routes);
    expect(commands.map(({ title }) => title)).toEqual([
      'Проверить подключение к роутеру',
      'Список WireGuard интерфейсов',
      'Предпросмотр: что добавится',
      'Добавить маршруты из списков',
      'Синхронизировать маршруты со списками',
      'Удалить все маршруты интерфейса',
    ]);
    const sync = commands.find(({ title }) => title.startsWith('Синхронизировать'))!;
    expect(shellWords(sync.text)).toEqual([
      'mirelo',
      '--router=http://192.168.1.1',
      '--login=admin',
      'routes',
      'sync',
      '--interface=Wireguard0',
      '/home/user/my lists/work.bat',
      'https://example.org/a.bat?x=1&y=2',
    ]);
    expect(shellWords(commands.at(-1)!.text).slice(3)).toEqual(['routes', 'delete', '--interface=Wireguard0']);
  });

  it('reads an example list while the route form names none', () => {
    const add = readyCommands(router, { ...noRoutes, interfaceId: 'Wireguard1' })[3];
    expect(add.text).toBe("mirelo --router='http://192.168.1.1' --login='admin' routes add --interface='Wireguard1' 'routes.bat'");
  });

  it('a hostile address or login stays a value', () => {
    const hostile = { url: "http://r'; touch /tmp/owned; '", login: '$(id)', password: '' };
    const [check] = readyCommands(hostile, noRoutes);
    expect(shellWords(check.text)).toEqual(['mirelo', `--router=${hostile.url}`, '--login=$(id)', 'check']);
  });
});
