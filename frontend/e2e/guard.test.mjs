// The guard end to end: the tunnel's own server lies inside a listed route. The add form's button shows
// the preview naming that route instead of sending anything; the job then leaves it out, and sends it
// only with "Всё равно отправить" ticked.

import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { scratchDir, SIM_PASSWORD, startJourney } from './harness.mjs';
import { addRouteFile, assertIncludes, button, connectTo, dialogClosed, press, routesOf, seeHeading, textOf } from './steps.mjs';

const IFACE = 'Wireguard0';
const LIST = ['route ADD 203.0.113.0 MASK 255.255.255.0 0.0.0.0', 'route ADD 10.60.0.0 MASK 255.255.0.0 0.0.0.0'].join('\n');
const OVER_SERVER = '203.0.113.0/255.255.255.0';
const OTHER = '10.60.0.0/255.255.0.0';

describe('the guard', () => {
  let journey;
  let sim;
  let devserver;
  let page;
  let list;

  before(async () => {
    journey = await startJourney(['--wireguard', '1']);
    ({ sim, devserver, page } = journey);
    const tunnel = (await sim.state()).interfaces.find((entry) => entry.id === IFACE);
    tunnel.wireguard.peers[0].endpoint = '203.0.113.7:51820';
    await sim.addInterface(tunnel);
    list = join(scratchDir('guard'), 'services.bat');
    writeFileSync(list, LIST);
  });

  after(async () => {
    await journey?.stop();
  });

  test('the add form previews instead of sending, names the route over the server, and the job leaves it out', async () => {
    await press(page, 'Управление маршрутами');
    await connectTo(page, sim.url, SIM_PASSWORD);
    await dialogClosed(page);
    await seeHeading(page, 'Управление маршрутами');
    await press(page, 'Добавить маршруты');
    await page.getByLabel('ID интерфейса').selectOption(IFACE);
    await addRouteFile(page, devserver, list);
    const commandsBefore = (await sim.state()).commands.length;
    await press(page, 'Добавить маршруты');
    await seeHeading(page, 'Предпросмотр добавления');
    assertIncludes(await textOf(page.locator('.preview')), '203.0.113.0/24 — адрес VPN-сервера 203.0.113.7/32');
    assert.equal((await sim.state()).commands.length, commandsBefore, 'nothing is sent before the user decides');

    await press(page, 'Добавить маршруты');
    await seeHeading(page, '✅ Успех!');
    assertIncludes(await textOf(page.locator('.message')), 'Не отправлено (перекрывают VPN-сервер или сети роутера): 1 маршрут.');
    assert.deepEqual(routesOf((await sim.state()).routes, IFACE), [OTHER]);
  });

  test('"Всё равно отправить" sends the route over the server too', async () => {
    await press(page, 'На главную');
    await press(page, 'Управление маршрутами');
    await press(page, 'Добавить маршруты');
    await press(page, 'Добавить маршруты');
    await seeHeading(page, 'Предпросмотр добавления');
    assert.equal(await button(page, 'Добавить маршруты').isDisabled(), true, 'the rest is on the router already');

    await page.getByLabel('Всё равно отправить').check();
    await press(page, 'Добавить маршруты');
    await seeHeading(page, '✅ Успех!');
    assert.deepEqual(routesOf((await sim.state()).routes, IFACE), [OTHER, OVER_SERVER].sort());
  });

  test('"Не больше N маршрутов" on the sync form: the preview tells the cost', async () => {
    await press(page, 'На главную');
    await press(page, 'Управление маршрутами');
    await press(page, 'Синхронизировать маршруты');
    await page.getByLabel('Не больше', { exact: true }).check();
    await page.getByLabel('Не больше N маршрутов').fill('1');
    await press(page, 'Показать изменения');
    await seeHeading(page, 'Предпросмотр синхронизации');
    assertIncludes(await textOf(page.getByRole('list', { name: 'Цена ограничения' })), 'Не больше 1 маршрутов: 1 → 1');
  });
});
