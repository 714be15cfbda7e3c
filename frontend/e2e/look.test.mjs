// The look of every screen at 800 × 850 and at 500 × 850, on the built page with a pretend program
// behind it, every motion frozen at a fixed moment, drawn with the fonts of lookFonts.mjs alone.
// Each screen is judged twice (see lookCheck.mjs): by its own geometry (nothing cut, overlapping or
// past the window) and by its picture against a reference kept in e2e/look/, where at most 0.1 % of
// the pixels may differ beyond what another browser build's text rendering changes.
//
// MIRELOUI_LOOK_UPDATE=1 writes the reference pictures anew instead of comparing; differing
// pictures and a map of their differing pixels go to build/test-artifacts/look/.

import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, beforeEach, describe, test } from 'node:test';
import { PNG } from 'pngjs';
import { launchBrowser, repoRoot, startPageServer } from './harness.mjs';
import { comparePictures, layoutFaults } from './lookCheck.mjs';
import { familiesDrawing, LOOK_FONTS, lookFontEnvironment } from './lookFonts.mjs';
import { passwordField, press, seeHeading } from './steps.mjs';

const REFERENCE_DIR = join(dirname(fileURLToPath(import.meta.url)), 'look');
const ARTIFACT_DIR = join(repoRoot, 'build', 'test-artifacts', 'look');
const UPDATING = process.env.MIRELOUI_LOOK_UPDATE === '1';
const DIFFERING_SHARE = 0.001;

const FAKE_SHELL = join(repoRoot, 'frontend', 'dev', 'fake-shell.js');
const INTERFACES = Array.from({ length: 12 }, (_, n) => ({ Id: `Wireguard${n}`, Description: `Туннель номер ${n}`, Type: 'Wireguard' }));

/**
 * In the page: transitions and motions that end are run to their end; every endless motion is
 * paused at its peak: halfway through an iteration, or at the end of the first one for motions
 * that run back and forth (there the second half mirrors the first).
 */
async function freezeMotions() {
  // A motion paused before it has started keeps its start on the compositor, whatever its time says.
  const motions = document.getAnimations();
  await Promise.all(motions.map((motion) => motion.ready));
  for (const motion of motions) {
    const timing = motion.effect.getTiming();
    if (timing.iterations !== Infinity) {
      motion.finish();
      continue;
    }
    const peak = timing.direction.startsWith('alternate') ? 1 : 0.5;
    motion.pause();
    motion.currentTime = timing.delay + peak * timing.duration;
  }
  await Promise.all(motions.map((motion) => motion.ready));
}

/** In the page: clicks scroll by amounts that vary from run to run, so every screen is seen from its top. */
function scrollToTop() {
  for (const element of document.querySelectorAll('*')) element.scrollTop = 0;
}

/**
 * The screen once it has stopped changing: two screenshots in a row alike. A change of layers just
 * after a click or a freeze can otherwise show up in one picture and not in the next.
 */
async function stillScreenshot(page) {
  let previous = await page.screenshot({ caret: 'hide' });
  for (let attempt = 0; attempt < 20; attempt++) {
    const shot = await page.screenshot({ caret: 'hide' });
    if (shot.equals(previous)) return shot;
    previous = shot;
  }
  throw new Error('the screen kept changing');
}

/** In the page: calls to the pretend program wait while held, so a screen shown during a call stays. */
function holdableCalls() {
  const program = window.__mireloui;
  let open = Promise.resolve();
  window.__holdCalls = () => {
    open = new Promise((release) => (window.__releaseCalls = release));
  };
  window.__mireloui = { call: async (name, args) => (await open, program.call(name, args)) };
}

/** How many pixels of the screenshot differ from the reference, and how many may. */
function differences(name, shot, referencePath) {
  const actual = PNG.sync.read(shot);
  const reference = PNG.sync.read(readFileSync(referencePath));
  assert.deepEqual([actual.width, actual.height], [reference.width, reference.height], `${name}: picture size`);
  return { ...comparePictures(actual, reference), allowed: Math.floor(actual.width * actual.height * DIFFERING_SHARE) };
}

function checkAgainstReference(name, shot) {
  const referencePath = join(REFERENCE_DIR, `${name}.png`);
  const exists = existsSync(referencePath);
  if (UPDATING) {
    // A reference that still matches stays as it is, so an update changes only the pictures that changed.
    if (exists) {
      const { differing, allowed } = differences(name, shot, referencePath);
      if (differing <= allowed) return;
    }
    mkdirSync(REFERENCE_DIR, { recursive: true });
    writeFileSync(referencePath, shot);
    return;
  }
  assert.ok(exists, `no reference picture ${referencePath} (make it with MIRELOUI_LOOK_UPDATE=1)`);
  const { differing, allowed, map } = differences(name, shot, referencePath);
  if (differing > allowed) {
    mkdirSync(ARTIFACT_DIR, { recursive: true });
    writeFileSync(join(ARTIFACT_DIR, `${name}.png`), shot);
    writeFileSync(join(ARTIFACT_DIR, `${name}-differences.png`), PNG.sync.write(map));
  }
  assert.ok(differing <= allowed, `${name}: ${differing} pixels differ, at most ${allowed} may (see ${ARTIFACT_DIR})`);
}

for (const width of [800, 500]) {
  describe(`the look at ${width} px`, () => {
    let server;
    let browser;
    let page;

    /** Shows the screen with motion allowed and frozen, and checks its geometry and its picture. */
    async function look(name, { pointer = { x: 0, y: 0 } } = {}) {
      await page.mouse.move(pointer.x, pointer.y);
      await stillScreenshot(page);
      await page.emulateMedia({ reducedMotion: 'no-preference' });
      try {
        await page.waitForFunction(() => matchMedia('(prefers-reduced-motion: no-preference)').matches);
        await page.evaluate(scrollToTop);
        await page.evaluate(freezeMotions);
        assert.deepEqual(await page.evaluate(layoutFaults), [], `${width}-${name}: the layout`);
        checkAgainstReference(`${width}-${name}`, await stillScreenshot(page));
      } finally {
        await page.emulateMedia({ reducedMotion: 'reduce' });
      }
    }

    /** Home, then an action that needs the router, signed in through the connection dialog. */
    async function signInFor(action) {
      await press(page, action);
      await passwordField(page).fill('secret');
      await press(page, 'Подключиться');
      await page.getByRole('dialog').waitFor({ state: 'detached' });
    }

    /** The add form's two list files, one with a name too long for its row. */
    async function addTwoListFiles() {
      await press(page, 'Добавить файл');
      await page.getByRole('listitem').first().waitFor();
      await press(page, 'Добавить файл');
      await page.getByRole('listitem').nth(1).waitFor();
    }

    before(async () => {
      const fonts = lookFontEnvironment();
      server = await startPageServer();
      browser = await launchBrowser({ width, height: 850, env: fonts });
      page = browser.page;
      await page.addInitScript((setup) => (window.__fakeShellSetup = setup), {
        delayMs: 50,
        awgFile: 'C:\\Users\\user\\Documents\\VPN\\office-connection.conf',
        awgFileDescription: {
          generation: '2.0',
          fields: ['H1', 'H2', 'H3', 'H4', 'S3', 'S4', 'I1', 'I2'],
          warnings: ['I2: tag "<c>" at position 1 is refused by some firmware; it is sent as the file gives it'],
          error: null,
        },
        interfaces: INTERFACES,
        batFiles: ['C:\\lists\\a-very-long-route-list-file-name-that-cannot-fit-into-one-row-of-the-form.bat', 'C:\\lists\\b.bat'],
        failures: { 'App.AddRoutes': "line has invalid format: 'echo off'\n  second line, indented" },
      });
      await page.addInitScript({ path: FAKE_SHELL });
      await page.addInitScript(holdableCalls);
    });

    // Every subtest starts on the home screen of a fresh page: whatever a failed one left open
    // (a dialog makes the rest of the page inert) is gone.
    beforeEach(async () => {
      await page.goto(server.url);
      await seeHeading(page, 'Mirelo', 1);
    });

    after(async () => {
      await browser?.stop();
      await server?.stop();
    });

    test('the page draws with the look fonts alone', async () => {
      await press(page, 'Создать AWG соединение');
      await page.getByRole('dialog').waitFor();
      const families = await familiesDrawing(page, 'body *');
      const lookFamilies = LOOK_FONTS.map(({ family }) => family);
      assert.deepEqual(
        families.filter((family) => !lookFamilies.includes(family)),
        [],
        `drawn with fonts beside ${lookFamilies.join(', ')}`,
      );
      assert.ok(families.includes('DejaVu Sans'), `the text is drawn in ${families.join(', ')}, not in DejaVu Sans`);
    });

    test('home and the connection dialog', async () => {
      await look('home');
      await press(page, 'Создать AWG соединение');
      await press(page, 'Подключиться');
      await look('connection-empty-fields');
      await passwordField(page).fill('wrong');
      await press(page, 'Подключиться');
      await page.getByRole('dialog').getByRole('alert').waitFor();
      await look('connection-refused');
    });

    test('AWG form, progress and success', async () => {
      await signInFor('Создать AWG соединение');
      await seeHeading(page, 'Создание AWG соединения');
      await press(page, 'Создать');
      await page.getByRole('group').waitFor();
      await look('awg-form-invalid');
      await press(page, 'Выбрать файл');
      await page.getByText('office-connection.conf').waitFor();
      await page.getByText('AWG 2.0: H1–H4, S3, S4, I1, I2').waitFor();
      await look('awg-form');
      await page.evaluate(() => window.__holdCalls());
      await press(page, 'Создать');
      await seeHeading(page, 'Обработка...');
      await look('progress');
      await page.evaluate(() => window.__releaseCalls());
      await seeHeading(page, '✅ Успех!');
      await look('success');
      await press(page, 'На главную');
      await look('home-connected');
    });

    test('route screens, confirmation and error', async () => {
      await signInFor('Управление маршрутами');
      await seeHeading(page, 'Управление маршрутами');
      await look('routes-menu');
      await press(page, 'Добавить маршруты');
      await addTwoListFiles();
      await page.getByLabel('ID интерфейса').selectOption('Wireguard1');
      await look('add-routes');
      await press(page, 'Назад');
      await press(page, 'Удалить маршруты');
      await look('delete-routes');
      await press(page, 'Удалить маршруты');
      await page.getByRole('dialog').waitFor();
      await look('confirm-delete');
      await press(page, 'Отмена');
      await press(page, 'Назад');
      await press(page, 'Добавить маршруты');
      await press(page, 'Добавить маршруты');
      await seeHeading(page, '❌ Ошибка');
      await look('error');
    });

    test('interface list and the router indicator', async () => {
      await signInFor('Список WG интерфейсов');
      await seeHeading(page, 'Интерфейсы (12)', 3);
      await look('interface-list');
      const indicator = await page.getByRole('img', { name: /Подключено к роутеру/ }).boundingBox();
      await look('router-indicator', { pointer: { x: indicator.x + indicator.width / 2, y: indicator.y + indicator.height / 2 } });
    });

    test('the command-line screen', async () => {
      // With the lists of the add form, whose long file name wraps in its commands.
      await signInFor('Управление маршрутами');
      await press(page, 'Добавить маршруты');
      await addTwoListFiles();
      await press(page, 'Назад');
      await press(page, 'Назад');
      await press(page, 'CLI версию');
      await seeHeading(page, 'Командная строка');
      await page.getByLabel('ID интерфейса').selectOption('Wireguard1');
      await look('command-line');
    });

    test('the page raised no script errors', () => {
      assert.deepEqual(browser.problems, []);
    });
  });
}
