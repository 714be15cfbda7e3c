// The connect-and-create journey in the real window, as a user goes through it: sign in with a wrong
// password and then the right one, choose a .conf file in the native file dialog, create the AWG
// connection and reach the success screen; the router simulator must then hold the interface.
//
//   node awg_journey_test.mjs --program PATH --router-sim PATH --screenshot FILE
//
// Run it under `xvfb-run -a dbus-run-session`. Every address it uses is on loopback.

import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, test } from 'node:test';
import assert from 'node:assert/strict';
import { writeAwgConf } from '../../frontend/e2e/harness.mjs';
import { chooseInFileDialog, pageActions } from './page_actions.mjs';
import { openProgram, readOptions, startRouterSim, stopChildren, whenPageDrawn } from './webdriver.mjs';

const options = readOptions(process.argv.slice(2), ['program', 'router-sim', 'screenshot']);
const routerPassword = 'window-journey password';
const ASC = { Jc: '4', Jmin: '40', Jmax: '70', S1: '15', S2: '25', H1: '1111', H2: '2222', H3: '3333', H4: '4444' };
const home = mkdtempSync(join(tmpdir(), 'mireloui-journey-'));
let program;

after(async () => {
  await program?.close();
  stopChildren();
  rmSync(home, { recursive: true, force: true });
});

test('connecting and creating an AWG connection in the real window', async () => {
  const routerUrl = await startRouterSim(options['router-sim'], routerPassword);
  const confPath = writeAwgConf(home, 'office-vpn.conf', { address: '10.77.0.2/32', endpoint: 'vpn.example.net:51820', asc: ASC });

  program = await openProgram(options.program, { HOME: home });
  await whenPageDrawn(program.runAsync);
  const page = pageActions(program);

  await page.press('Создать AWG соединение');
  await page.fill('URL роутера', routerUrl);
  await page.fill('Логин', 'admin');
  await page.fill('Пароль', 'not the password');
  await page.press('Подключиться');
  await page.textContaining('[role=dialog] [role=alert]', 'ошибка авторизации: ');

  await page.fill('Пароль', routerPassword);
  await page.press('Подключиться');
  await page.textContaining('[role=dialog] [role=status]', 'Соединение установлено успешно!');
  await page.dialogGone();
  await page.seeHeading('Создание AWG соединения');

  await page.press('Выбрать файл');
  await chooseInFileDialog('Выбор AWG конфиг файла', confPath);
  await page.textContaining('.file-group', confPath);
  assert.equal(await page.valueOf('Имя соединения'), 'office-vpn');

  await page.press('Создать');
  await page.seeHeading('✅ Успех!');
  await page.motionsEnded();
  writeFileSync(options.screenshot, await program.screenshot());

  const state = await (await fetch(`${routerUrl}/_sim/state`)).json();
  const created = state.interfaces.find((record) => record.description === 'office-vpn');
  assert.ok(created, 'the router has the imported interface');
  // The file's nine AWG 1.0 values; the router shows its AWG 2.0 fields beside them.
  const nine = Object.fromEntries(Object.keys(ASC).map((k) => [k.toLowerCase(), created.wireguard.asc[k.toLowerCase()]]));
  assert.deepEqual(nine, Object.fromEntries(Object.entries(ASC).map(([k, v]) => [k.toLowerCase(), v])));
  assert.equal(created.global, true);
  assert.equal(created.up, true);

  await program.close();
});
