// Enter on the page, in a real browser (whose forms send themselves on Enter): the connection dialog
// connects on Enter in any field, and Enter in a field of the add form never writes to the router.

import assert from 'node:assert/strict';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { launchBrowser, repoRoot, startPageServer } from './harness.mjs';
import { passwordField, press, seeHeading } from './steps.mjs';

const FAKE_SHELL = join(repoRoot, 'frontend', 'dev', 'fake-shell.js');
const WRITING_CALLS = ['App.AddRoutes', 'App.AddRouteList', 'App.SyncRoutes', 'App.DeleteRoutes'];

describe('the Enter key', () => {
  let server;
  let browser;
  let page;

  const callsOf = async (name) => (await page.evaluate(() => window.__fakeShellCalls)).filter((call) => call.name === name);
  const writes = async () => (await page.evaluate(() => window.__fakeShellCalls)).filter((call) => WRITING_CALLS.includes(call.name));

  before(async () => {
    server = await startPageServer();
    browser = await launchBrowser();
    page = browser.page;
    await page.addInitScript(() => (window.__fakeShellSetup = { delayMs: 20, batFiles: ['C:\\lists\\a.bat'] }));
    await page.addInitScript({ path: FAKE_SHELL });
    await page.goto(server.url);
  });

  after(async () => {
    await browser?.stop();
    await server?.stop();
  });

  test('in the connection dialog it connects, with the checks of the connect button', async () => {
    await seeHeading(page, 'Mirelo', 1);
    await press(page, 'Создать AWG соединение');
    await passwordField(page).press('Enter');
    assert.equal(await passwordField(page).getAttribute('aria-invalid'), 'true');
    assert.deepEqual(await callsOf('App.TestRouterConnection'), []);

    await passwordField(page).fill('secret');
    await page.getByLabel('Логин').press('Enter');
    await page.getByRole('dialog').waitFor({ state: 'detached' });
    await seeHeading(page, 'Создание AWG соединения');
    assert.equal((await callsOf('App.TestRouterConnection')).length, 1);
  });

  test('in the budget count of the add form it opens the preview and writes nothing', async () => {
    await press(page, 'Назад');
    await press(page, 'Управление маршрутами');
    await press(page, 'Добавить маршруты');
    await press(page, 'Добавить файл');
    await page.getByRole('listitem').first().waitFor();
    await page.getByLabel('ID интерфейса').selectOption('Wireguard0');
    await page.getByLabel('Не больше', { exact: true }).check();
    const count = page.getByRole('spinbutton', { name: 'Не больше N маршрутов' });
    await count.fill('500');
    await count.press('Enter');
    await seeHeading(page, 'Предпросмотр добавления');
    assert.deepEqual(await writes(), []);
    assert.equal((await callsOf('App.PreviewRoutes')).at(-1).args[3].maxRoutes, 500);
  });

  test('in the URL field it adds the URL and sends nothing', async () => {
    await press(page, 'Назад');
    await seeHeading(page, 'Добавление маршрутов');
    const previews = (await callsOf('App.PreviewRoutes')).length;
    await page.getByLabel('Ссылка на BAT файл').fill('https://lists.example/b.bat');
    await page.getByLabel('Ссылка на BAT файл').press('Enter');
    await page.getByRole('listitem').filter({ hasText: 'https://lists.example/b.bat' }).waitFor();
    await seeHeading(page, 'Добавление маршрутов');
    assert.equal((await callsOf('App.PreviewRoutes')).length, previews);
    assert.deepEqual(await writes(), []);
  });

  test('the page raised no script errors', () => {
    assert.deepEqual(browser.problems, []);
  });
});
