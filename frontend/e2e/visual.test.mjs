// The look of every screen at the window's size (800 × 850) and at 500 px wide,
// on the built page with a pretend program behind it: screenshots for people,
// and a few computed styles checked against the design values.

import assert from 'node:assert/strict';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { launchBrowser, repoRoot, screenshot, startPageServer } from './harness.mjs';
import { button, passwordField, press, seeHeading } from './steps.mjs';

const FAKE_SHELL = join(repoRoot, 'frontend', 'dev', 'fake-shell.js');
const LONG_PATH = 'C:\\Users\\user\\Documents\\VPN\\providers\\very-long-folder-name-for-a-long-path\\amnesia-office-connection.conf';
const MANY_INTERFACES = Array.from({ length: 12 }, (_, n) => ({
  Id: `Wireguard${n}`,
  Description: `Туннель номер ${n}`,
  Type: 'Wireguard',
}));
const RED = 'rgb(220, 53, 69)';

/** Waits until the transitions inside an element have run their course (none run under reduced motion). */
const settle = (locator) =>
  locator.evaluate((element) =>
    Promise.all(
      element
        .getAnimations({ subtree: true })
        .filter((motion) => motion instanceof CSSTransition)
        .map((motion) => motion.finished),
    ),
  );

const style = async (locator, property, pseudo) => {
  await settle(locator);
  return locator.evaluate(
    (element, [name, pseudoElement]) => getComputedStyle(element, pseudoElement).getPropertyValue(name),
    [property, pseudo],
  );
};
const box = (locator) => locator.boundingBox();

for (const width of [800, 500]) {
  describe(`page at ${width} px`, () => {
    let server;
    let browser;
    let page;
    let shots = 0;
    const shoot = (name) => screenshot(page, `visual-${width}-${String(++shots).padStart(2, '0')}-${name}`);

    before(async () => {
      server = await startPageServer();
      browser = await launchBrowser({ width, height: 850 });
      page = browser.page;
      await page.addInitScript((setup) => (window.__fakeShellSetup = setup), {
        delayMs: 150,
        awgFile: LONG_PATH,
        interfaces: MANY_INTERFACES,
        batFiles: ['C:\\lists\\a-very-long-route-list-file-name-that-cannot-fit-into-one-row-of-the-form.bat', 'C:\\lists\\b.bat'],
        failures: { 'App.AddRoutes': "line has invalid format: 'echo off'\n  second line, indented" },
      });
      await page.addInitScript({ path: FAKE_SHELL });
      await page.goto(server.url);
    });

    after(async () => {
      await browser?.stop();
      await server?.stop();
    });

    test('home: card, title, primary button, a window that never scrolls', async () => {
      await seeHeading(page, 'Mirelo', 1);
      assert.equal(await page.title(), 'mireloui');
      assert.equal(await style(page.locator('body'), 'overflow'), 'hidden');
      const card = page.locator('.card').first();
      assert.equal(await style(card, 'max-width'), '650px');
      assert.equal(await style(card, 'border-radius'), '20px');
      if (width === 800) assert.equal(await style(card, 'padding-top'), '50px');
      const primary = page.getByRole('button', { name: 'Создать AWG соединение' });
      assert.match(await style(primary, 'background-image'), /linear-gradient\(135deg, rgb\(102, 126, 234\), rgb\(118, 75, 162\)\)/);
      assert.ok((await box(primary)).width >= 280);
      await shoot('welcome');
    });

    test('connection dialog: error ring on empty fields, fields side by side only when wide', async () => {
      await press(page, 'Создать AWG соединение');
      await press(page, 'Подключиться');
      const password = passwordField(page);
      assert.equal(await style(password, 'border-top-color'), RED);
      assert.match(await style(password, 'box-shadow'), /rgba\(220, 53, 69, 0\.2\)/);
      const login = await box(page.getByLabel('Логин'));
      const passwordBox = await box(password);
      assert.equal(passwordBox.y > login.y + login.height, width <= 600, 'login and password stack on narrow windows only');
      await shoot('connection-dialog');

      // The help tip: centred under its icon, and at 500 px and less as wide as the dialog's content,
      // its arrow still pointing at the icon.
      const help = page.getByRole('button', { name: 'Примеры подключения' });
      await help.hover();
      const tip = page.getByRole('tooltip').filter({ hasText: 'Примеры подключения:' });
      await page.waitForFunction((element) => getComputedStyle(element).visibility === 'visible', await tip.elementHandle());
      const measured = await tip.evaluate((element) => {
        const dialog = element.closest('.dialog');
        const content = dialog.getBoundingClientRect();
        const inset = (side) =>
          parseFloat(getComputedStyle(dialog)[`padding${side}`]) + parseFloat(getComputedStyle(dialog)[`border${side}Width`]);
        const arrow = getComputedStyle(element, '::before');
        const box = element.getBoundingClientRect();
        return {
          tip: [box.left, box.right],
          content: [content.left + inset('Left'), content.right - inset('Right')],
          arrowX: box.left + parseFloat(arrow.left) + parseFloat(arrow.marginLeft) + parseFloat(arrow.borderLeftWidth),
          arrowShown: arrow.display !== 'none',
        };
      });
      const icon = await box(help);
      assert.ok(measured.arrowShown, 'the tip keeps its arrow');
      assert.ok(Math.abs(measured.arrowX - (icon.x + icon.width / 2)) <= 1, `the arrow points at the icon: ${JSON.stringify(measured)}`);
      if (width <= 500) {
        assert.deepEqual(measured.tip.map(Math.round), measured.content.map(Math.round), 'the tip spans the dialog content');
      }
      await shoot('connection-help-tip');
      await page.mouse.move(0, 0);

      await password.fill('secret');
      await press(page, 'Подключиться');
      await page.getByRole('dialog').getByRole('status').waitFor();
      await shoot('connection-success');
      await seeHeading(page, 'Создание AWG соединения');
    });

    test('AWG form: width, red file group, long path wraps inside its box', async () => {
      assert.equal(await style(page.locator('.card').first(), 'max-width'), '700px');
      await press(page, 'Создать');
      const group = page.getByRole('group');
      assert.equal(await style(group, 'border-top-color'), RED);
      await shoot('awg-form-invalid');

      await press(page, 'Выбрать файл');
      const path = page.getByText(LONG_PATH);
      await path.waitFor();
      const pathBox = await box(path);
      const card = await box(page.locator('.card').first());
      assert.ok(pathBox.x + pathBox.width <= card.x + card.width, 'the path stays inside the card');
      const buttons = await page.locator('form > .button-row .btn').evaluateAll((items) => items.map((b) => b.getBoundingClientRect().top));
      assert.equal(buttons[0] === buttons[1], width > 600, 'the buttons stack on narrow windows only');
      await shoot('awg-form');
    });

    test('progress and success screens', async () => {
      await press(page, 'Создать');
      await seeHeading(page, 'Обработка...');
      assert.equal(await style(page.locator('.spinner'), 'width'), '50px');
      await shoot('progress');
      await seeHeading(page, '✅ Успех!');
      assert.equal(await style(page.locator('.message'), 'white-space'), 'pre-line');
      await shoot('success');
      await press(page, 'На главную');
    });

    test('route menu, add form with long names cut, delete form and confirmation', async () => {
      await press(page, 'Управление маршрутами');
      await seeHeading(page, 'Управление маршрутами');
      const card = page.locator('.card').first();
      assert.equal(await style(card, 'max-width'), '600px');
      assert.match(await style(card, 'box-shadow'), /rgba\(0, 0, 0, 0\.1\) 0px 20px 40px/);
      assert.equal((await box(button(page, 'Назад'))).width >= (width <= 600 ? 180 : 220), true);
      await shoot('routes-menu');

      await press(page, 'Добавить маршруты');
      await press(page, 'Добавить файл');
      await page.getByRole('listitem').first().waitFor();
      await press(page, 'Добавить файл');
      await page.getByRole('listitem').nth(1).waitFor();
      const row = page.locator('.sources__text').first();
      assert.equal(await style(row, 'text-overflow'), 'ellipsis');
      assert.ok(await row.evaluate((element) => element.scrollWidth > element.clientWidth), 'the long name is cut');
      await page.getByLabel('ID интерфейса').selectOption('Wireguard1');
      await shoot('add-routes');

      await press(page, 'Назад');
      await press(page, 'Удалить маршруты');
      await shoot('delete-routes');
      await press(page, 'Удалить маршруты');
      await page.getByRole('dialog').waitFor();
      await shoot('confirm-delete');
      await press(page, 'Отмена');
    });

    test('error screen keeps line breaks and spaces', async () => {
      await press(page, 'Назад');
      await press(page, 'Добавить маршруты');
      await press(page, 'Добавить маршруты');
      await seeHeading(page, '❌ Ошибка');
      const message = page.locator('.error-box');
      assert.equal(await style(message, 'white-space'), 'pre-wrap');
      assert.equal(await style(message, 'border-top-color'), RED);
      await shoot('error');
      await press(page, 'На главную');
    });

    test('interface list: many interfaces scroll inside the grid, buttons stay in the card', async () => {
      await press(page, 'Список WG интерфейсов');
      await seeHeading(page, 'Интерфейсы (12)', 3);
      const grid = page.getByRole('list');
      assert.equal(await style(grid, 'max-height'), '400px');
      assert.ok(await grid.evaluate((element) => element.scrollHeight > element.clientHeight), 'the grid scrolls');
      const refresh = await box(button(page, 'Обновить'));
      const card = await box(page.locator('.card').first());
      assert.ok(refresh.y + refresh.height <= card.y + card.height, 'the buttons stay inside the card');
      await shoot('interface-list');
      const indicator = page.getByRole('img', { name: /Подключено к роутеру/ });
      await indicator.hover();
      await settle(indicator);
      await shoot('router-indicator');
    });

    test('endless motions stop when the user asks for reduced motion', async () => {
      const stripe = page.locator('.card--stripe');
      await press(page, 'Назад');
      assert.equal(await style(stripe, 'animation-name', '::before'), 'none');
      await page.emulateMedia({ reducedMotion: 'no-preference' });
      assert.equal(await style(stripe, 'animation-name', '::before'), 'stripe-glow');
      assert.equal(await style(stripe, 'animation-iteration-count', '::before'), 'infinite');
      await page.emulateMedia({ reducedMotion: 'reduce' });
    });

    test("route buttons with an endless motion of their own keep it over their group's rise-in", async () => {
      // Read with motion allowed; pressing waits for a still button, so it happens under reduced motion.
      const motionOf = async (locator) => {
        await page.emulateMedia({ reducedMotion: 'no-preference' });
        const name = await style(locator, 'animation-name');
        await page.emulateMedia({ reducedMotion: 'reduce' });
        return name;
      };
      await press(page, 'Управление маршрутами');
      assert.match(await motionOf(button(page, 'Добавить маршруты')), /breathe-soft/);
      await press(page, 'Добавить маршруты');
      assert.match(await motionOf(page.locator('button.add-submit')), /add-pulse/);
      await press(page, 'Назад');
      await press(page, 'Назад');
    });

    test('a route job: preview, then a progress bar filled by stretching, every endless motion on the compositor', async () => {
      await press(page, 'Управление маршрутами');
      await press(page, 'Добавить маршруты');
      await page.getByLabel('ID интерфейса').selectOption('Wireguard1');
      await press(page, 'Предпросмотр');
      await seeHeading(page, 'Предпросмотр добавления');
      await shoot('route-preview');
      await press(page, 'Добавить маршруты');
      const fill = page.getByRole('progressbar').locator('div');
      await fill.waitFor();
      assert.match(await fill.evaluate((element) => element.style.transform), /^scaleX\(0\.\d+\)$/);

      await page.emulateMedia({ reducedMotion: 'no-preference' });
      const moved = await page.evaluate(() =>
        document
          .getAnimations()
          .filter((motion) => motion.effect.getComputedTiming().iterations === Infinity)
          .flatMap((motion) => motion.effect.getKeyframes().flatMap((frame) => Object.keys(frame)))
          .filter((key) => !['offset', 'easing', 'composite', 'computedOffset'].includes(key)),
      );
      await page.emulateMedia({ reducedMotion: 'reduce' });
      assert.ok(moved.length > 0, 'the progress screen has endless motions');
      assert.deepEqual(
        [...new Set(moved)].filter((property) => !['transform', 'opacity'].includes(property)),
        [],
      );
      await shoot('route-progress');

      await seeHeading(page, '✅ Успех!');
      await press(page, 'На главную');
    });

    test('the page raised no script errors', () => {
      assert.deepEqual(browser.problems, []);
    });
  });
}
