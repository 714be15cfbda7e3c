// Saved routers with a real keyring: a router saved with its password is connected at the next start
// of the web mode, and its password reaches no file, no page and no output on the way.

import assert from 'node:assert/strict';
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import {
  launchBrowser,
  screenshot,
  scratchDir,
  SIM_LOGIN,
  SIM_PASSWORD,
  startDevserver,
  startRouterSim,
  writeAwgConf,
} from './harness.mjs';
import { connectTo, dialogClosed, press, seeHeading, textOf } from './steps.mjs';

/** Every file under `dir` but the keyring's own (which keeps the password encrypted). */
function filesUnder(dir) {
  return readdirSync(dir, { recursive: true })
    .map((name) => join(dir, name))
    .filter((path) => statSync(path).isFile() && !path.includes('/keyrings/'));
}

describe('saved router journey', () => {
  const home = scratchDir('saved-home');
  let sim;
  let browser;
  let page;
  let devserver;

  async function startWebMode() {
    await devserver?.stop();
    devserver = await startDevserver({ home, keyring: true });
    await page.goto(devserver.pageUrl);
  }

  before(async () => {
    sim = await startRouterSim(['--wireguard', '1']);
    browser = await launchBrowser();
    page = browser.page;
    await startWebMode();
  });

  after(async () => {
    await browser?.stop();
    await devserver?.stop();
    await sim?.stop();
  });

  const connectedLine = () => textOf(page.getByRole('status').filter({ hasText: 'Подключено к роутеру' }));

  test('saves the router entered with its password', async () => {
    await press(page, 'Список WG интерфейсов');
    await page.getByLabel('Сохранить как').fill('Дача');
    assert.ok(await page.getByLabel('Запомнить пароль').isChecked());
    await connectTo(page, sim.url, SIM_PASSWORD);
    await dialogClosed(page);
    await seeHeading(page, 'Интерфейсы (2)', 3);

    const store = JSON.parse(readFileSync(join(home, '.config', 'mireloui', 'routers.json'), 'utf8'));
    assert.deepEqual(
      store.routers.map(({ name, address, login }) => ({ name, address, login })),
      [{ name: 'Дача', address: sim.url, login: SIM_LOGIN }],
    );
  });

  test('the next start of the web mode is connected to it at once', async () => {
    await startWebMode();
    assert.equal(await connectedLine(), '🌐 Подключено к роутеру: Дача');
    await screenshot(page, 'saved-01-started-connected');
    await press(page, 'Список WG интерфейсов');
    await seeHeading(page, 'Интерфейсы (2)', 3);
    assert.equal(await page.getByRole('dialog').count(), 0);
  });

  test('a pick in the list connects with the stored password', async () => {
    await press(page, 'Назад');
    await press(page, 'Переподключиться к роутеру');
    await page.getByRole('button', { name: /^Дача/ }).click();
    await dialogClosed(page);
    assert.equal(await connectedLine(), '🌐 Подключено к роутеру: Дача');
  });

  test('started connected to it, the page creates an AWG connection with no password of its own', async () => {
    await startWebMode();
    assert.equal(await connectedLine(), '🌐 Подключено к роутеру: Дача');
    const confPath = writeAwgConf(scratchDir('saved-awg'), 'dacha-vpn.conf', {
      address: '10.78.0.2/32',
      endpoint: 'vpn.example.net:51820',
      asc: { Jc: '4', Jmin: '40', Jmax: '70', S1: '15', S2: '25', H1: '1111', H2: '2222', H3: '3333', H4: '4444' },
    });
    await press(page, 'Создать AWG соединение');
    await seeHeading(page, 'Создание AWG соединения');
    devserver.answerDialog(confPath);
    await press(page, 'Выбрать файл');
    await page.getByText(confPath).waitFor();
    await press(page, 'Создать');
    await seeHeading(page, '✅ Успех!');
    const created = (await sim.state()).interfaces.find((record) => record.description === 'dacha-vpn');
    assert.ok(created, 'the router has the imported interface');
  });

  test('the password reached no file in the home folder and no output', () => {
    for (const path of filesUnder(home)) {
      assert.ok(!readFileSync(path, 'utf8').includes(SIM_PASSWORD), `${path} holds the password`);
    }
    assert.ok(!devserver.output.join('\n').includes(SIM_PASSWORD));
  });

  test('the page raised no script errors', () => {
    assert.deepEqual(browser.problems, []);
  });
});
