// The command-line screen against the router simulator: from the home link, by keyboard, to ready
// commands for the connected router that are copied and then run as they are by mirelo.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { after, before, describe, test } from 'node:test';
import { binary, keepScreenshot, scratchDir, SIM_LOGIN, SIM_PASSWORD, startJourney } from './harness.mjs';
import { connectTo, dialogClosed, press, seeHeading } from './steps.mjs';

/** Runs a copied command line in a shell, with the built mirelo first on the path and the password in
    the environment, as a user who exported it would; its standard output. */
function runInShell(commandLine) {
  const programs = binary('mirelo').replace(/\/mirelo$/, '');
  return execFileSync('sh', ['-c', commandLine], {
    encoding: 'utf8',
    stdio: ['ignore', 'pipe', 'pipe'],
    env: { ...process.env, PATH: `${programs}:${process.env.PATH}`, HOME: scratchDir('cli-home'), MIRELO_PASSWORD: SIM_PASSWORD },
  });
}

describe('command-line screen journey', () => {
  let journey;
  let sim;
  let page;

  before(async () => {
    journey = await startJourney(['--wireguard', '2']);
    ({ sim, page } = journey);
    await journey.browser.context.grantPermissions(['clipboard-read', 'clipboard-write']);
  });

  after(() => journey?.stop());

  const focusedControl = () =>
    page.evaluate(() => document.activeElement?.getAttribute('aria-label') ?? document.activeElement?.textContent);

  /** Copies a command with its button, by keyboard, and reads what reached the clipboard. */
  async function copyByKeyboard(title) {
    const copyButton = page.getByRole('button', { name: `Копировать: ${title}` });
    await copyButton.focus();
    await page.keyboard.press('Enter');
    // The button tells this copy apart: the status reads the same after every copy.
    await copyButton.filter({ hasText: 'Скопировано' }).waitFor();
    await page.getByRole('status').filter({ hasText: 'Команда скопирована' }).waitFor();
    return page.evaluate(() => navigator.clipboard.readText());
  }

  test('the home link opens the screen by keyboard, for the connected router', async () => {
    await press(page, 'Список WG интерфейсов');
    await connectTo(page, sim.url, SIM_PASSWORD);
    await dialogClosed(page);
    await seeHeading(page, 'Интерфейсы (3)', 3);
    await press(page, 'Назад');

    await page.getByRole('button', { name: 'CLI версию' }).focus();
    await page.keyboard.press('Enter');
    await seeHeading(page, 'Командная строка');
    await page.getByLabel('ID интерфейса').selectOption('Wireguard1');
    await page.getByLabel('ID интерфейса').focus();
    await page.keyboard.press('Tab');
    assert.equal(await focusedControl(), 'Копировать: Проверить подключение к роутеру');
    assert.ok(!(await page.content()).includes(SIM_PASSWORD), 'the password is on the screen');
    await keepScreenshot(page, 'command-line-01-commands');
  });

  test('a copied command runs as it is', async () => {
    const listing = await copyByKeyboard('Список WireGuard интерфейсов');
    assert.equal(listing, `mirelo --router='${sim.url}' --login='${SIM_LOGIN}' interfaces`);
    assert.match(runInShell(listing), /Wireguard1/);

    const preview = await copyByKeyboard('Предпросмотр: что добавится');
    assert.match(preview, /routes preview --interface='Wireguard1' 'routes\.bat'$/);
  });

  test('the page raised no script errors', () => {
    assert.deepEqual(journey.browser.problems, []);
  });
});
