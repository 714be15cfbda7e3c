// Two routers on one host: a route job runs on the first, slowly; the page goes on to the second,
// signs in and lists its interfaces meanwhile; the job runs on under its router's name and is stopped
// from the panel that shows it.

import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { screenshot, scratchDir, SIM_PASSWORD, startJourney, startRouterSim } from './harness.mjs';
import { addRouteFile, assertIncludes, connectTo, dialogClosed, press, seeHeading, textOf } from './steps.mjs';

const IFACE = 'Wireguard0';
// 2,000 routes in 41 batches, each answered after 300 ms: the job runs long enough to switch routers.
const ROUTES = Array.from({ length: 2000 }, (_, n) => `route ADD 10.60.${n >> 8}.${n & 255} MASK 255.255.255.255 0.0.0.0`);
const BATCH_DELAY_MS = 300;

describe('two routers journey', () => {
  let journey;
  let first;
  let second;
  let devserver;
  let page;
  let listFile;

  const jobPanel = () => page.getByRole('region', { name: `Операция на роутере ${first.url}` });

  before(async () => {
    journey = await startJourney(['--wireguard', '1']);
    ({ sim: first, devserver, page } = journey);
    second = await startRouterSim(['--wireguard', '3']);
    listFile = join(scratchDir('two-routers'), 'long.bat');
    writeFileSync(listFile, ROUTES.join('\n'));
  });

  after(async () => {
    await journey?.stop();
    await second?.stop();
  });

  test('a job on the first router shows that router on its progress', async () => {
    await press(page, 'Управление маршрутами');
    await connectTo(page, first.url, SIM_PASSWORD);
    await dialogClosed(page);
    await press(page, 'Добавить маршруты');
    await page.getByLabel('ID интерфейса').selectOption(IFACE);
    await addRouteFile(page, devserver, listFile);
    await first.addFault({ method: 'POST', path_prefix: '/rci/', count: -1, delay_ms: BATCH_DELAY_MS });
    await press(page, 'Добавить маршруты');
    await seeHeading(page, 'Обработка...');
    assert.equal(await textOf(page.locator('.router')), `🌐 Роутер: ${first.url}`);
  });

  test('the page goes on to the second router while the job runs on', async () => {
    await press(page, 'Другой роутер');
    await connectTo(page, second.url, SIM_PASSWORD);
    await dialogClosed(page);
    await seeHeading(page, 'Mirelo', 1);
    assertIncludes(await textOf(jobPanel()), `Идет операция на роутере ${first.url}`);

    await press(page, 'Список WG интерфейсов');
    await seeHeading(page, 'Интерфейсы (4)', 3);
    await jobPanel().waitFor();
    await screenshot(page, 'two-routers-01-list-while-job-runs');
    assert.equal((await second.state()).commands.length, 0, 'the second router was sent no route');
  });

  test("the job's panel stops it on its own router, and keeps its result until asked for it", async () => {
    await jobPanel().getByRole('button', { name: 'Остановить', exact: true }).click();
    await jobPanel().getByText('остановлена').waitFor();
    await seeHeading(page, 'Интерфейсы (4)', 3);
    await jobPanel().getByRole('button', { name: 'Показать результат', exact: true }).click();
    await seeHeading(page, '⏹️ Остановлено');
    const message = await textOf(page.locator('.message'));
    const [, sent] = message.match(/Отправлено команд: (\d+) из (\d+)/) ?? [];
    assert.ok(sent && Number(sent) < ROUTES.length, message);
    const state = await first.state();
    assert.ok(state.routes.length < ROUTES.length, `${state.routes.length} routes on the first router`);
  });

  test('the page raised no script errors', () => {
    assert.deepEqual(journey.browser.problems, []);
  });
});
