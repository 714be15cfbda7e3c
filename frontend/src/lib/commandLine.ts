// Ready commands of the command-line edition (mirelo) for the router the page works with.

import type { RouteConfig, RouterConfig } from './bridge';

export interface ReadyCommand {
  title: string;
  text: string;
}

/** What the route commands read when the route form names no list yet. */
export const EXAMPLE_ROUTE_LIST = 'routes.bat';

/**
 * A value as one word of a POSIX shell: in single quotes, each quote inside written as '\'' .
 * Every value is quoted, so nothing in an address, a login or a file name is run by the shell.
 */
export function shellQuoted(value: string): string {
  return `'${value.replaceAll("'", `'\\''`)}'`;
}

/**
 * The commands for the router and login of `router` (never its password: mirelo asks for it or reads
 * MIRELO_PASSWORD) and, once an interface is chosen, for that interface's routes from the route form's
 * lists (or an example list when it names none).
 */
export function readyCommands(router: RouterConfig, routes: RouteConfig): ReadyCommand[] {
  // "--name=value": a value that starts with a dash is still the option's value.
  const mirelo = `mirelo --router=${shellQuoted(router.url)} --login=${shellQuoted(router.login)}`;
  const commands: ReadyCommand[] = [
    { title: 'Проверить подключение к роутеру', text: `${mirelo} check` },
    { title: 'Список WireGuard интерфейсов', text: `${mirelo} interfaces` },
  ];
  if (!routes.interfaceId) return commands;
  const sources = [...routes.batFiles, ...routes.batUrls];
  const lists = (sources.length > 0 ? sources : [EXAMPLE_ROUTE_LIST]).map(shellQuoted).join(' ');
  const forInterface = `--interface=${shellQuoted(routes.interfaceId)}`;
  return [
    ...commands,
    { title: 'Предпросмотр: что добавится', text: `${mirelo} routes preview ${forInterface} ${lists}` },
    { title: 'Добавить маршруты из списков', text: `${mirelo} routes add ${forInterface} ${lists}` },
    { title: 'Синхронизировать маршруты со списками', text: `${mirelo} routes sync ${forInterface} ${lists}` },
    { title: 'Удалить все маршруты интерфейса', text: `${mirelo} routes delete ${forInterface}` },
  ];
}
