// mireloui --browser-window on a virtual display: Debian's Chromium shows the program's window as an
// application window, and the journey drives that very window through the browser's debugging port.

import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { chmodSync, existsSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';
import { chromium } from 'playwright-core';
import { chooseInFileDialog } from '../../tests/window/page_actions.mjs';
import { binary, CHROMIUM_FLAGS, CHROMIUM_PATH, scratchDir, screenshot, SIM_PASSWORD, startRouterSim, writeAwgConf } from './harness.mjs';
import { button, connectTo, dialogClosed, press, seeHeading } from './steps.mjs';

// How long the browser may take to open its debugging port; a missing port fails the run instead of hanging it.
const START_BOUND_MS = 30_000;

/** The browser the program starts: Chromium with the test machine's flags and a debugging port of its
    own. It leaves the virtual display's address in the folder, for the desktop's dialogs. */
function writeBrowser(dir) {
  const path = join(dir, 'chromium-for-test');
  const flags = [...CHROMIUM_FLAGS, '--remote-debugging-port=0'].join(' ');
  const display = join(dir, 'display');
  writeFileSync(path, `#!/bin/sh\necho "$DISPLAY $XAUTHORITY" > ${display}\nexec ${CHROMIUM_PATH} ${flags} "$@"\n`);
  chmodSync(path, 0o700);
  return path;
}

/** The debugging port that the browser writes into its profile once it listens. */
async function debuggingPort(profile, program) {
  const file = join(profile, 'DevToolsActivePort');
  for (let waited = 0; waited < START_BOUND_MS; waited += 100) {
    if (program.exitCode !== null) throw new Error(`mireloui ended early (code ${program.exitCode})`);
    if (existsSync(file)) {
      const port = readFileSync(file, 'utf8').split('\n')[0];
      if (port) return port;
    }
    await sleep(100);
  }
  throw new Error(`the browser opened no debugging port within ${START_BOUND_MS} ms`);
}

/** The --app= arguments of the browser processes on the profile, as any local user reads them. */
function browserAppArguments(profile) {
  return readdirSync('/proc')
    .filter((entry) => /^\d+$/.test(entry))
    .map((pid) => {
      try {
        return readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0');
      } catch {
        return []; // gone meanwhile
      }
    })
    .filter((words) => words.includes(`--user-data-dir=${profile}`))
    .flatMap((words) => words.filter((word) => word.startsWith('--app=')));
}

describe('the program window as a browser application window', () => {
  let sim;
  let program;
  let ended;
  let browser;
  let page;
  const output = [];
  let confPath;
  let profile;

  before(async () => {
    sim = await startRouterSim(['--wireguard', '2']);
    const home = scratchDir('browser-window');
    program = spawn('xvfb-run', ['-a', '-s', '-screen 0 1024x900x24', binary('mireloui'), '--browser-window'], {
      env: { ...process.env, HOME: home, XDG_CACHE_HOME: join(home, 'cache'), MIRELOUI_BROWSER: writeBrowser(home) },
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    for (const stream of [program.stdout, program.stderr]) stream.on('data', (chunk) => output.push(chunk.toString()));
    ended = new Promise((done) => program.once('exit', (code, signal) => done({ code, signal })));
    profile = join(home, 'cache', 'mireloui', 'browser-profile');
    const port = await debuggingPort(profile, program);
    // xdotool answers the file dialog on the program's display.
    [process.env.DISPLAY, process.env.XAUTHORITY] = readFileSync(join(home, 'display'), 'utf8').trim().split(' ');
    confPath = writeAwgConf(home, 'office-vpn.conf', { address: '10.8.0.2/32', endpoint: '198.51.100.7:51820', asc: { Jc: 4 } });
    browser = await chromium.connectOverCDP(`http://127.0.0.1:${port}`);
    const context = browser.contexts()[0];
    // The browser starts on the program's start page, which sends it on to the page's one-time address.
    page = context.pages()[0] ?? (await context.waitForEvent('page'));
    await page.waitForURL(/^http:\/\/127\.0\.0\.1:\d+\/$/);
  });

  after(async () => {
    await sim?.stop();
    if (program?.exitCode === null) program.kill('SIGTERM');
  });

  test('opens the page behind its one-time address and lists the interfaces', async () => {
    // Every local user may read a command line: the browser's names its start page, never the ticket.
    const appArguments = browserAppArguments(profile);
    assert.ok(appArguments.length > 0, 'no browser process with an --app= argument');
    for (const argument of appArguments) assert.match(argument, /^--app=file:\/\/\/\S+\/start-pages\/1\.html$/);
    await press(page, 'Список WG интерфейсов');
    await connectTo(page, sim.url, SIM_PASSWORD);
    await dialogClosed(page);
    await seeHeading(page, 'Интерфейсы (3)', 3);
    await screenshot(page, 'browser-window-01-list');
    await press(page, 'Назад');
  });

  test("chooses a file in the desktop's own file dialog", async () => {
    await press(page, 'Создать AWG соединение');
    await seeHeading(page, 'Создание AWG соединения');
    await press(page, 'Выбрать файл');
    await chooseInFileDialog('Выбор AWG конфиг файла', confPath);
    await page.locator('.file-group', { hasText: confPath }).waitFor();
    await press(page, 'Назад');
  });

  test('quits: the browser ends, and the program with it', async () => {
    // The click ends the browser, which can close the page before the click is confirmed there.
    await button(page, 'Выход')
      .click()
      .catch((error) => {
        if (!/has been closed/.test(error.message)) throw error;
      });
    assert.deepEqual(await ended, { code: 0, signal: null }, output.join(''));
  });
});
