// Connecting to the router and creating an AWG connection, end to end:
// page → web-mode server → App → router simulator.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { keepScreenshot, recordProgressTexts, scratchDir, screenshot, SIM_PASSWORD, startJourney, writeAwgConf } from './harness.mjs';
import { assertIncludes, connectTo, dialogClosed, passwordField, press, seeHeading, statusLine, textOf } from './steps.mjs';

const ROUTER_MODE_TEXT =
  'Роутер не находится в режиме "Роутер". Поддерживается только режим "Роутер", а текущий режим: "Усилитель". Измените режим работы в настройках роутера или выберите другой роутер.';

const ASC = { Jc: '4', Jmin: '40', Jmax: '70', S1: '15', S2: '25', H1: '1111', H2: '2222', H3: '3333', H4: '4444' };

describe('AWG connection journey', () => {
  let journey;
  let sim;
  let devserver;
  let page;
  let confPath;

  before(async () => {
    journey = await startJourney();
    ({ sim, devserver, page } = journey);
    confPath = writeAwgConf(scratchDir('awg'), 'office-vpn.conf', {
      address: '10.77.0.2/32',
      endpoint: 'vpn.example.net:51820',
      asc: ASC,
    });
  });

  after(() => journey?.stop());

  test('the home screen comes first and titles the document', async () => {
    await seeHeading(page, 'Mirelo', 1);
    assert.equal(await page.title(), 'mireloui');
    await screenshot(page, 'awg-01-welcome');
  });

  test('a wrong password shows the sign-in error, the right one connects', async () => {
    await press(page, 'Создать AWG соединение');
    await connectTo(page, sim.url, 'not-the-password');
    assertIncludes(await statusLine(page, 'alert'), 'ошибка авторизации: ');
    await screenshot(page, 'awg-02-connection-error');

    await passwordField(page).fill(SIM_PASSWORD);
    await press(page, 'Подключиться');
    assertIncludes(await statusLine(page, 'status'), 'Соединение установлено успешно!');
    await screenshot(page, 'awg-03-connection-success');
    await dialogClosed(page);
    await seeHeading(page, 'Создание AWG соединения');
  });

  test('creates the connection from a chosen .conf file', async () => {
    devserver.answerDialog(confPath);
    await press(page, 'Выбрать файл');
    await page.getByText(confPath).waitFor();
    assert.equal(await page.getByLabel('Имя соединения').inputValue(), 'office-vpn');
    assert.equal(await textOf(page.getByRole('status')), '🧩 AWG 1.0');
    await screenshot(page, 'awg-04-form');

    const progressTexts = await recordProgressTexts(page);
    // A link that takes a while to come up: the progress screen shows the program's step and the time gone.
    await fetch(`${sim.url}/_sim/connect-delay`, { method: 'POST', body: JSON.stringify({ ms: 1500 }) });
    await press(page, 'Создать');
    await page.getByText('Ждём, пока соединение поднимется').waitFor();
    await page.locator('dt', { hasText: 'Прошло' }).waitFor();
    await keepScreenshot(page, 'awg-activation-progress');
    await seeHeading(page, '✅ Успех!');
    await screenshot(page, 'awg-05-success');
    assert.deepEqual(await progressTexts(), [
      'Проверяем подключение к роутеру...',
      'Проверяем AWG конфигурацию...',
      'Создаём AWG интерфейс...',
      'Настраиваем соединение...',
      'Активируем соединение...',
      'Обновляем список интерфейсов...',
    ]);

    const created = (await sim.state()).interfaces.find((record) => record.description === 'office-vpn');
    assert.ok(created, 'the router has the imported interface');
    assert.equal(created.type, 'Wireguard');
    // The file's nine AWG 1.0 values; the router shows its AWG 2.0 fields beside them.
    const nine = Object.fromEntries(Object.keys(ASC).map((k) => [k.toLowerCase(), created.wireguard.asc[k.toLowerCase()]]));
    assert.deepEqual(nine, Object.fromEntries(Object.entries(ASC).map(([k, v]) => [k.toLowerCase(), v])));
    assert.equal(created.global, true);
    assert.equal(created.up, true);
    assert.equal(created.connected, true);

    await press(page, 'Открыть веб-интерфейс роутера');
    const opened = `mireloui-devserver: open-url ${sim.url}/otherConnections`;
    await waitUntil(() => devserver.output.includes(opened), `the server to be asked to open ${sim.url}/otherConnections`);
  });

  test('the same file again ends on the duplicate error; retry returns to the filled form', async () => {
    await press(page, 'На главную');
    await press(page, 'Создать AWG соединение');
    await seeHeading(page, 'Создание AWG соединения');
    await press(page, 'Создать');

    await seeHeading(page, '❌ Ошибка');
    const message = await textOf(page.locator('.error-box'));
    assertIncludes(
      message,
      'ошибка чтения conf файла: wireguard connection from the config file already exists with the following id: Wireguard',
    );
    assert.ok(!message.includes('\u001b'), 'no colour sequences on screen');
    await screenshot(page, 'awg-06-duplicate-error');

    await press(page, 'Попробовать снова');
    await seeHeading(page, 'Создание AWG соединения');
    assert.equal(await page.getByLabel('Имя соединения').inputValue(), 'office-vpn');
    await page.getByText(confPath).waitFor();
  });

  test('a picked AWG 2.0 file shows its fields, a refused one the reason, and the router is not asked', async () => {
    const routerRequests = async () => (await (await fetch(`${sim.url}/_sim/requests`)).json()).length;
    const before = await routerRequests();
    const dir = scratchDir('awg-2');
    const second = writeAwgConf(dir, 'second.conf', {
      address: '10.78.0.2/32',
      endpoint: 'vpn2.example.net:51820',
      asc: { ...ASC, S3: '7', S4: '9', I1: '<b 0xf6ab3c><r 16>', I2: '<t>', I3: '<r 8>', I4: '<b 0x01>', I5: '<r 4>' },
    });
    devserver.answerDialog(second);
    await press(page, 'Выбрать другой файл');
    await page.getByText(second).waitFor();
    await page.getByRole('status').getByText('AWG 2.0: S3, S4, I1–I5').waitFor();
    await screenshot(page, 'awg-08-second-generation');

    const unknown = writeAwgConf(dir, 'unknown.conf', {
      address: '10.79.0.2/32',
      endpoint: 'vpn3.example.net:51820',
      asc: { ...ASC, Hpk: '1' },
    });
    devserver.answerDialog(unknown);
    await press(page, 'Выбрать другой файл');
    assert.equal(await textOf(page.getByRole('alert')), '⚠️ ошибка чтения conf файла: unknown AWG field(s) in the file: Hpk');
    assert.equal(await routerRequests(), before);
  });

  test('a router in another mode shows the Russian router-mode text', async () => {
    await sim.setMode('extender');
    await press(page, 'Назад');
    await press(page, 'Переподключиться к роутеру');
    await press(page, 'Подключиться');
    assert.equal(await statusLine(page, 'alert'), `❌ ${ROUTER_MODE_TEXT}`);
    await screenshot(page, 'awg-07-router-mode');
    await press(page, 'Отмена');
    await dialogClosed(page);
    await sim.setMode('router');
  });

  test('the page raised no script errors', () => {
    assert.deepEqual(journey.browser.problems, []);
  });
});

/** Polls a condition the page cannot show, such as a line the server printed. */
async function waitUntil(condition, what, attempts = 100) {
  for (let attempt = 0; attempt < attempts; attempt += 1) {
    if (condition()) return;
    await new Promise((later) => setTimeout(later, 100));
  }
  assert.fail(`gave up waiting for ${what}`);
}
