// A route list synchronised in the real window, as a user goes through it: connect, open the sync
// form, choose the interface and a list in the native file dialog, look at the preview, confirm the
// deletion it names, and watch the commands sent rise on the progress screen (the window hands the
// program's progress events to the page) until the success screen. The router simulator answers every
// command batch slowly, so the numbers have time to show.
//
//   node route_job_journey_test.mjs --program PATH --router-sim PATH --screenshot FILE
//
// Run it under `xvfb-run -a dbus-run-session`. Every address it uses is on loopback.

import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, test } from 'node:test';
import { chooseInFileDialog, pageActions } from './page_actions.mjs';
import { openProgram, readOptions, startRouterSim, stopChildren, whenPageDrawn } from './webdriver.mjs';

const options = readOptions(process.argv.slice(2), ['program', 'router-sim', 'screenshot']);
const routerPassword = 'route-journey password';
const IFACE = 'Wireguard0';
// 200 routes: four batches and the save, each answered 300 ms late.
const LISTED = Array.from({ length: 200 }, (_, n) => `10.${60 + Math.floor(n / 100)}.${n % 100}.0`);
const STALE = { network: '10.250.0.0', mask: '255.255.0.0', interface: IFACE, auto: true };
const home = mkdtempSync(join(tmpdir(), 'mireloui-route-journey-'));
let program;

after(async () => {
  await program?.close();
  stopChildren();
  rmSync(home, { recursive: true, force: true });
});

// Bounds each wait, so a broken run fails instead of hanging.
const WAIT_BOUND_MS = 90_000;

// Polls a page script until it returns something.
async function waitInPage(what, script, args = []) {
  const giveUpAt = Date.now() + WAIT_BOUND_MS;
  for (;;) {
    const found = await program.run(script, args);
    if (found) return found;
    if (Date.now() > giveUpAt) throw new Error(`gave up waiting for ${what}`);
    await new Promise((done) => setTimeout(done, 50));
  }
}

// The value of a progress figure once it shows something other than `previous`.
const figureOtherThan = (label, previous) =>
  waitInPage(
    `"${label}" other than ${previous}`,
    `const term = [...document.querySelectorAll('dt')].find((dt) => dt.textContent === arguments[0]);
     const shown = term?.nextElementSibling?.textContent;
     return shown && shown !== arguments[1] ? shown : null;`,
    [label, previous],
  );

async function simControl(routerUrl, path, body) {
  const reply = await fetch(`${routerUrl}/_sim/${path}`, {
    method: body ? 'POST' : 'GET',
    headers: body ? { 'Content-Type': 'application/json' } : {},
    body: body && JSON.stringify(body),
  });
  assert.ok(reply.ok, `router-sim /_sim/${path}: HTTP ${reply.status}`);
  return reply.json();
}

test('synchronising a route list in the real window, with its preview, confirmation and progress', async () => {
  const routerUrl = await startRouterSim(options['router-sim'], routerPassword);
  await simControl(routerUrl, 'interfaces', { id: IFACE, type: 'Wireguard', description: 'Туннель' });
  await simControl(routerUrl, 'routes', STALE);
  await simControl(routerUrl, 'faults', { method: 'POST', path_prefix: '/rci/', count: -1, delay_ms: 300 });
  const listPath = join(home, 'blocked.bat');
  writeFileSync(listPath, LISTED.map((network) => `route ADD ${network} MASK 255.255.255.0 0.0.0.0`).join('\r\n'));

  program = await openProgram(options.program, { HOME: home });
  await whenPageDrawn(program.runAsync);
  const page = pageActions(program);

  await page.press('Управление маршрутами');
  await page.fill('URL роутера', routerUrl);
  await page.fill('Логин', 'admin');
  await page.fill('Пароль', routerPassword);
  await page.press('Подключиться');
  await page.dialogGone();
  await page.press('Синхронизировать маршруты');
  await page.seeHeading('Синхронизация маршрутов');

  const option = await waitInPage('the interface in the selector', 'return document.querySelector(`option[value="${arguments[0]}"]`);', [
    IFACE,
  ]);
  await program.click(option);
  await page.press('Добавить файл');
  await chooseInFileDialog('Выбор BAT файла с маршрутами', listPath);
  await page.textContaining('li', 'blocked.bat');
  await page.press('Показать изменения');
  await page.seeHeading('Предпросмотр синхронизации');
  assert.equal(await figureOtherThan('Добавить', null), '200', await program.run('return document.body.innerText;'));

  await page.press('Синхронизировать');
  await page.textContaining(
    '[role=dialog]',
    `Синхронизация удалит с интерфейса "${IFACE}" все маршруты, которых нет в списках: 1 маршрут.`,
  );
  await page.press('Удалить и синхронизировать');
  await page.seeHeading('Обработка...');
  const first = await figureOtherThan('Отправлено команд', null);
  const second = await figureOtherThan('Отправлено команд', first);
  assert.ok(Number.parseInt(first) < Number.parseInt(second), `commands sent rise: ${first}, then ${second}`);
  assert.match(second, / из 202$/, 'out of 200 additions, 1 deletion and the save');

  await page.seeHeading('✅ Успех!');
  await page.textContaining('.message', 'Удалено маршрутов: 1 из 1.');
  await page.motionsEnded();
  writeFileSync(options.screenshot, await program.screenshot());

  const state = await simControl(routerUrl, 'state');
  const routes = state.routes.filter((route) => route.interface === IFACE).map((route) => route.network);
  assert.deepEqual(routes.sort(), [...LISTED].sort());
  assert.equal(state.saved_routes.filter((route) => route.interface === IFACE).length, LISTED.length);

  await program.close();
});
