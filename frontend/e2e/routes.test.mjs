// Adding and deleting static routes end to end, with route lists from files
// and from a loopback download.

import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { scratchDir, screenshot, SIM_PASSWORD, startFileServer, startJourney } from './harness.mjs';
import { addRouteFile, assertIncludes, connectTo, dialogClosed, press, routeKey, routesOf, seeHeading, textOf } from './steps.mjs';

const IFACE = 'Wireguard0';

// 10.20.0.0/16 is on the router already, so 10.20.1.0/24 is covered and must not be sent.
const SEEDED = [
  { network: '10.20.0.0', mask: '255.255.0.0', interface: IFACE, auto: true },
  { network: '10.99.0.0', mask: '255.255.0.0', interface: 'Bridge0', auto: true },
];
const FILE_A = 'route ADD 10.20.1.0 MASK 255.255.255.0 0.0.0.0\nroute ADD 172.16.5.0 MASK 255.255.255.0 0.0.0.0\n';
const FILE_B = 'route ADD 203.0.113.0 MASK 255.255.255.0 0.0.0.0\r\nroute ADD 198.18.0.0 MASK 255.254.0.0 0.0.0.0\r\n';
const URL_LIST = 'route ADD 192.0.2.0 MASK 255.255.255.0 0.0.0.0\n';
const ADDED = ['172.16.5.0/255.255.255.0', '203.0.113.0/255.255.255.0', '198.18.0.0/255.254.0.0', '192.0.2.0/255.255.255.0'];

describe('route journeys', () => {
  let journey;
  let sim;
  let devserver;
  let page;
  let lists;
  let files;

  before(async () => {
    journey = await startJourney(['--wireguard', '1']);
    ({ sim, devserver, page } = journey);
    for (const route of SEEDED) await sim.addRoute(route);
    lists = await startFileServer({ '/lists/example.bat': URL_LIST });
    const dir = scratchDir('routes');
    files = Object.fromEntries(
      Object.entries({
        'first.bat': FILE_A,
        'second.bat': FILE_B,
        'broken.bat': 'route ADD 100.64.1.0 MASK 255.255.255.0 0.0.0.0\necho off\n',
      }).map(([name, text]) => {
        writeFileSync(join(dir, name), text);
        return [name, join(dir, name)];
      }),
    );
  });

  after(async () => {
    await lists?.stop();
    await journey?.stop();
  });

  test('adds exactly the uncovered routes from two files and a URL, and saves', async () => {
    await press(page, 'Управление маршрутами');
    await connectTo(page, sim.url, SIM_PASSWORD);
    await dialogClosed(page);
    await seeHeading(page, 'Управление маршрутами');
    await screenshot(page, 'routes-01-menu');

    await press(page, 'Добавить маршруты');
    await page.getByLabel('ID интерфейса').selectOption(IFACE);
    await addRouteFile(page, devserver, files['first.bat']);
    await addRouteFile(page, devserver, files['second.bat']);
    await page.getByPlaceholder('Введите URL...').fill(`  ${lists.url}/lists/example.bat `);
    await page.getByPlaceholder('Введите URL...').press('Enter');
    await page
      .getByRole('listitem')
      .filter({ hasText: `${lists.url}/lists/example.bat` })
      .waitFor();
    assert.equal(await textOf(page.getByLabel('Файлов: 2')), '2');
    await screenshot(page, 'routes-02-add-form');

    const savesBefore = (await sim.state()).save_count;
    await press(page, 'Добавить маршруты');
    await seeHeading(page, '✅ Успех!');
    assertIncludes(await textOf(page.locator('.message')), `Маршруты успешно добавлены для интерфейса "${IFACE}"!`);
    await screenshot(page, 'routes-03-add-success');

    const state = await sim.state();
    assert.deepEqual(routesOf(state.routes, IFACE), [routeKey(SEEDED[0]), ...ADDED].sort());
    assert.deepEqual(routesOf(state.saved_routes, IFACE), routesOf(state.routes, IFACE));
    assert.ok(state.save_count > savesBefore, 'the configuration was saved');
  });

  test('a file with invalid lines ends on the error screen listing them', async () => {
    await press(page, 'На главную');
    await press(page, 'Управление маршрутами');
    await press(page, 'Добавить маршруты');
    for (const name of ['first.bat', 'second.bat', `${lists.url}/lists/example.bat`]) await press(page, `Убрать ${name}`);
    await addRouteFile(page, devserver, files['broken.bat']);
    await press(page, 'Добавить маршруты');

    await seeHeading(page, '❌ Ошибка');
    assertIncludes(await textOf(page.locator('.error-box')), "line has invalid format: 'echo off'");
    await screenshot(page, 'routes-04-invalid-lines');
    await press(page, 'Попробовать снова');
    await seeHeading(page, 'Управление маршрутами');
  });

  test('deletes the interface routes through the confirmation dialog', async () => {
    const before = routesOf((await sim.state()).routes, IFACE);
    await press(page, 'Удалить маршруты');
    await page.getByLabel('ID интерфейса').selectOption(IFACE);
    await screenshot(page, 'routes-05-delete-form');
    await press(page, 'Удалить маршруты');

    const confirmation = page.getByRole('dialog');
    assertIncludes(await textOf(confirmation), `для интерфейса "${IFACE}"?`);
    await screenshot(page, 'routes-06-confirm');
    await press(page, 'Удалить');

    await seeHeading(page, '✅ Успех!');
    assert.equal(await textOf(page.locator('.message')), `Маршруты успешно удалены для интерфейса "${IFACE}" (удалено: ${before.length})`);
    const state = await sim.state();
    assert.deepEqual(routesOf(state.routes, IFACE), []);
    assert.deepEqual(routesOf(state.routes, 'Bridge0'), [routeKey(SEEDED[1])]);
  });

  test('the page raised no script errors', () => {
    assert.deepEqual(journey.browser.problems, []);
  });
});
