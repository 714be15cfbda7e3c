// The interface list against the router simulator: several, a failed load, none.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { screenshot, SIM_PASSWORD, startJourney } from './harness.mjs';
import { connectTo, dialogClosed, press, seeHeading, textOf } from './steps.mjs';

describe('interface list journey', () => {
  let journey;
  let sim;
  let page;

  before(async () => {
    journey = await startJourney(['--wireguard', '3']);
    ({ sim, page } = journey);
  });

  after(() => journey?.stop());

  const cardIds = () => page.locator('.item__id').allTextContents();

  async function refreshTo(title) {
    await press(page, 'Обновить');
    await seeHeading(page, title, 3);
    await enabledButton('Обновить').waitFor();
  }

  const enabledButton = (name) => page.locator('button:not([disabled])', { hasText: name });

  test('lists the WireGuard interfaces and the main one', async () => {
    await press(page, 'Список WG интерфейсов');
    await connectTo(page, sim.url, SIM_PASSWORD);
    await dialogClosed(page);
    await seeHeading(page, 'Интерфейсы (4)', 3);
    assert.deepEqual(await cardIds(), ['GigabitEthernet1', 'Wireguard0', 'Wireguard1', 'Wireguard2']);
    assert.equal(await textOf(page.getByRole('listitem').first().locator('dd').nth(2)), 'Основной');
    await screenshot(page, 'list-01-several');
  });

  test('a failed load shows its error and no interfaces', async () => {
    await sim.addFault({ method: 'GET', path_prefix: '/rci/show/interface', count: -1, status: 500 });
    await refreshTo('Интерфейсы (0)');
    assert.equal(await textOf(page.getByRole('alert')), '❌ Ошибка загрузки интерфейсов');
    await screenshot(page, 'list-02-failed');
    await sim.clearFaults();
  });

  test('a router without WireGuard or main interfaces gives the empty state', async () => {
    await sim.reset(false);
    await refreshTo('Интерфейсы (0)');
    await page.getByText('WireGuard интерфейсы не найдены').waitFor();
    await screenshot(page, 'list-03-empty');
  });

  test('the page raised no script errors', () => {
    assert.deepEqual(journey.browser.problems, []);
  });
});
