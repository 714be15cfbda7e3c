// Route jobs over whole lists end to end, against the web mode and a router simulator that answers
// every command batch slowly, so the progress screen has time to show its numbers: preview then add,
// numbers rising, stop (the result says what was and was not applied), and sync with its confirmation.
//
// MIRELOUI_SCREENSHOT_DIR=docs/screenshots/route-jobs also keeps every new screen there, at 800 × 850
// and at 500 px wide (keepScreenshot).

import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { keepScreenshot, scratchDir, SIM_PASSWORD, startJourney } from './harness.mjs';
import { addRouteFile, assertIncludes, button, connectTo, dialogClosed, press, routeKey, routesOf, seeHeading, textOf } from './steps.mjs';

const IFACE = 'Wireguard0';
const BATCH_DELAY_MS = 300;

// /24 networks of 10.<second>.x.0 for x from 0 to count-1, as route-list lines.
const networks = (second, count) => Array.from({ length: count }, (_, x) => ({ network: `10.${second}.${x}.0`, mask: '255.255.255.0' }));
const asLines = (routes) => routes.map(({ network, mask }) => `route ADD ${network} MASK ${mask} 0.0.0.0`);

// 300 routes and 25 lines that are none; 10.100.0.0/24 is on the interface already.
const FIRST = [...networks(100, 150), ...networks(101, 150)];
const FIRST_TEXT = [...asLines(FIRST), ...Array.from({ length: 25 }, (_, n) => `echo not a route ${n}`)].join('\n');
// Long enough to stop in the middle: 21 batches.
const SECOND = [...networks(102, 250), ...networks(103, 250), ...networks(104, 250), ...networks(105, 250)];

const STALE = { network: '10.250.0.0', mask: '255.255.0.0', interface: IFACE, auto: true };
const OTHER_INTERFACE = { network: '10.251.0.0', mask: '255.255.0.0', interface: 'Wireguard1', auto: true };
const SEEDED = [STALE, OTHER_INTERFACE, { ...FIRST[0], interface: IFACE, auto: true }];

describe('route jobs', () => {
  let journey;
  let sim;
  let devserver;
  let page;
  const files = {};

  /** The value of a figure (a preview total or a progress number) by its label. */
  async function figure(label) {
    const item = page.locator('dl > div').filter({ has: page.locator('dt', { hasText: label }) });
    return textOf(item.locator('dd'));
  }

  /** Waits for the progress screen's commands sent to show a count that differs from `previous`. */
  async function nextCommandsSent(previous) {
    const handle = await page.waitForFunction((before) => {
      const term = [...document.querySelectorAll('dt')].find((dt) => dt.textContent === 'Отправлено команд');
      const shown = term?.nextElementSibling?.textContent;
      return shown && shown !== before ? shown : null;
    }, previous);
    return handle.jsonValue();
  }

  before(async () => {
    journey = await startJourney(['--wireguard', '2']);
    ({ sim, devserver, page } = journey);
    for (const route of SEEDED) await sim.addRoute(route);
    const dir = scratchDir('route-jobs');
    for (const [name, text] of Object.entries({ 'first.bat': FIRST_TEXT, 'second.bat': asLines(SECOND).join('\n') })) {
      files[name] = join(dir, name);
      writeFileSync(files[name], text);
    }
  });

  after(async () => {
    await journey?.stop();
  });

  test('the preview counts each list and the aggregation, and sends no command', async () => {
    await press(page, 'Управление маршрутами');
    await connectTo(page, sim.url, SIM_PASSWORD);
    await dialogClosed(page);
    await seeHeading(page, 'Управление маршрутами');
    await keepScreenshot(page, '01-menu');

    await press(page, 'Добавить маршруты');
    await page.getByLabel('ID интерфейса').selectOption(IFACE);
    await addRouteFile(page, devserver, files['first.bat']);
    await page.getByLabel('Точная агрегация').check();
    await keepScreenshot(page, '02-add-form');
    const commandsBefore = (await sim.state()).commands.length;

    await press(page, 'Предпросмотр');
    await seeHeading(page, 'Предпросмотр добавления');
    const source = await textOf(page.getByRole('listitem').filter({ hasText: 'first.bat' }));
    for (const [label, value] of [
      ['Строк', 325],
      ['Маршрутов', 300],
      ['С ошибками', 25],
      ['Уже на роутере', 1],
      ['Новых', 299],
    ]) {
      assert.match(source, new RegExp(`${label}:\\s*${value}(\\D|$)`), `${label} in "${source}"`);
    }
    // 10.100.1.0 … 10.100.149.0 and 10.101.0.0 … 10.101.149.0 merge into 14 networks.
    assertIncludes(await textOf(page.locator('.aggregation')), 'Точная агрегация: 299 → 14 маршрутов');
    assert.equal(await figure('Новых маршрутов'), '14');
    assert.equal(await figure('Пакетов команд'), '1');
    await page.getByText('Строки с ошибками (25)').click();
    assertIncludes(await textOf(page.locator('details')), '…и ещё 5');
    await keepScreenshot(page, '03-add-preview-aggregated');
    assert.equal((await sim.state()).commands.length, commandsBefore, 'a preview sends no command');

    await press(page, 'Назад');
    await seeHeading(page, 'Добавление маршрутов');
    await page.getByLabel('Точная агрегация').uncheck();
    await press(page, 'Предпросмотр');
    await seeHeading(page, 'Предпросмотр добавления');
    assert.equal(await figure('Новых маршрутов'), '299');
    assert.equal(await figure('Пакетов команд'), '6');
  });

  test('adding shows the commands sent rising, then the result', async () => {
    await sim.addFault({ method: 'POST', path_prefix: '/rci/', count: -1, delay_ms: BATCH_DELAY_MS });
    await press(page, 'Добавить маршруты');
    await seeHeading(page, 'Обработка...');

    const seen = [await nextCommandsSent(null)];
    // The step began before the first batch: the page listened from the start.
    assert.equal(await textOf(page.locator('.job__step')), 'Добавляем маршруты');
    seen.push(await nextCommandsSent(seen[0]));
    const [first, second] = seen.map((text) => Number(text.split(' из ')[0]));
    assert.ok(first < second, `commands sent rise: ${seen.join(', ')}`);
    assert.equal(seen[1].split(' из ')[1], '300', 'out of 299 routes and the save');
    await page.getByRole('progressbar').waitFor();
    await keepScreenshot(page, '04-add-progress');

    await seeHeading(page, '✅ Успех!');
    assertIncludes(await textOf(page.locator('.message')), 'Добавлено маршрутов: 299 из 299.');
    await keepScreenshot(page, '05-add-success');
    const state = await sim.state();
    assert.deepEqual(routesOf(state.routes, IFACE), [...FIRST.map(routeKey), routeKey(STALE)].sort());
    assert.deepEqual(routesOf(state.saved_routes, IFACE), routesOf(state.routes, IFACE));
  });

  test('stopping ends after the batch in flight, saves, and says what was and was not added', async () => {
    await press(page, 'На главную');
    await press(page, 'Управление маршрутами');
    await press(page, 'Добавить маршруты');
    await press(page, 'Убрать first.bat');
    await addRouteFile(page, devserver, files['second.bat']);
    await press(page, 'Предпросмотр');
    await seeHeading(page, 'Предпросмотр добавления');
    assert.notEqual(await figure('Время'), 'неизвестно', 'the pace of the first add gives an estimate');
    await keepScreenshot(page, '06-add-preview');
    await press(page, 'Добавить маршруты');

    await nextCommandsSent(null);
    await page.locator('dt', { hasText: 'Осталось' }).waitFor();
    await press(page, 'Остановить');
    await button(page, 'Останавливаем...').waitFor();
    await keepScreenshot(page, '07-stopping');

    await seeHeading(page, '⏹️ Остановлено');
    const message = await textOf(page.locator('.message'));
    const [, added] = message.match(/Добавлено маршрутов: (\d+) из 1000\./) ?? [];
    assert.ok(added && Number(added) > 0 && Number(added) < 1000, message);
    assertIncludes(message, `Не применено: ${1000 - Number(added)} маршрут`);
    assertIncludes(message, 'Конфигурация роутера сохранена.');
    await keepScreenshot(page, '08-stopped');

    const state = await sim.state();
    const fromSecond = routesOf(state.routes, IFACE).filter((key) => /^10\.10[2-5]\./.test(key));
    assert.equal(fromSecond.length, Number(added));
    assert.deepEqual(routesOf(state.saved_routes, IFACE), routesOf(state.routes, IFACE), 'the save followed the stop');
    // Stopping once nothing runs any more is harmless: the program says there was nothing to stop.
    const stopAgain = await page.evaluate(async () => {
      const token = new URLSearchParams(location.hash.slice(1)).get('token');
      const reply = await fetch('/bridge/call', {
        method: 'POST',
        headers: { 'Content-Type': 'application/json', 'X-Bridge-Token': token },
        body: JSON.stringify({ name: 'App.StopRouteJob', args: [] }),
      });
      return reply.json();
    });
    assert.deepEqual(stopAgain, { result: false });
  });

  test('the original add stops the same way, on the stopped screen with the commands sent', async () => {
    await press(page, 'На главную');
    await press(page, 'Управление маршрутами');
    await press(page, 'Добавить маршруты');
    await press(page, 'Добавить маршруты');
    await seeHeading(page, 'Обработка...');
    await nextCommandsSent(null);
    await press(page, 'Остановить');

    await seeHeading(page, '⏹️ Остановлено');
    const message = await textOf(page.locator('.message'));
    const [, sent, total, unsent] =
      message.match(/^Операция остановлена\. Отправлено команд: (\d+) из (\d+), остальные (\d+) не отправлены\./) ?? [];
    assert.ok(sent && Number(sent) + Number(unsent) === Number(total), message);
    assertIncludes(message, `the operation was stopped (${sent} of ${total} commands sent)`);
    await keepScreenshot(page, '09-original-add-stopped');
    const state = await sim.state();
    assert.deepEqual(routesOf(state.saved_routes, IFACE), routesOf(state.routes, IFACE), 'the save followed the stop');
  });

  test('sync deletes only after a confirmation naming the count, and touches no other interface', async () => {
    const before = await sim.state();
    const stale = routesOf(before.routes, IFACE).length - FIRST.length;
    await press(page, 'На главную');
    await press(page, 'Управление маршрутами');
    await press(page, 'Синхронизировать маршруты');
    await seeHeading(page, 'Синхронизация маршрутов');
    await press(page, 'Убрать second.bat');
    await addRouteFile(page, devserver, files['first.bat']);
    await keepScreenshot(page, '10-sync-form');

    await press(page, 'Показать изменения');
    await seeHeading(page, 'Предпросмотр синхронизации');
    assert.deepEqual([await figure('Добавить'), await figure('Удалить'), await figure('Без изменений')], ['0', String(stale), '300']);
    await keepScreenshot(page, '11-sync-preview');

    await press(page, 'Синхронизировать');
    const confirmation = page.getByRole('dialog');
    assertIncludes(
      await textOf(confirmation),
      `Синхронизация удалит с интерфейса "${IFACE}" все маршруты, которых нет в списках: ${stale} маршрут`,
    );
    await keepScreenshot(page, '12-sync-confirm');
    await press(page, 'Отмена');
    await dialogClosed(page);
    assert.equal((await sim.state()).commands.length, before.commands.length, 'cancelling sends nothing');

    await press(page, 'Синхронизировать');
    await press(page, 'Удалить и синхронизировать');
    await seeHeading(page, 'Обработка...');
    await nextCommandsSent(null);
    await keepScreenshot(page, '13-sync-progress');
    await seeHeading(page, '✅ Успех!');
    assertIncludes(await textOf(page.locator('.message')), `Удалено маршрутов: ${stale} из ${stale}.`);
    await keepScreenshot(page, '14-sync-success');

    const state = await sim.state();
    assert.deepEqual(routesOf(state.routes, IFACE), FIRST.map(routeKey).sort());
    assert.deepEqual(routesOf(state.routes, 'Wireguard1'), [routeKey(OTHER_INTERFACE)]);
    assert.deepEqual(routesOf(state.saved_routes, IFACE), routesOf(state.routes, IFACE));

    await press(page, 'На главную');
    await press(page, 'Управление маршрутами');
    await press(page, 'Синхронизировать маршруты');
    await press(page, 'Показать изменения');
    await seeHeading(page, 'Предпросмотр синхронизации');
    assertIncludes(await textOf(page.getByRole('note')), 'менять нечего');
    assert.equal(await button(page, 'Синхронизировать').isDisabled(), true);
  });

  test('the page raised no script errors', () => {
    assert.deepEqual(journey.browser.problems, []);
  });
});
