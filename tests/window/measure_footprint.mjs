// Prints the desktop program's footprint next to its floor and to what a user would pick instead:
// a bare WebKitGTK window of ours (bench/bare-window: the same view settings, a small static page from
// a custom scheme, the same reply handler), the same bare window with one element turning without
// end (the least any endless motion costs), and the same page in Chromium through the web mode
// (mireloui-devserver). Everything is measured in the same run on the same virtual display, starts
// taking turns, and every figure of the program is also given as a ratio to the others.
//
//   node measure_footprint.mjs --program PATH --bare-window PATH --devserver PATH --router-sim PATH
//                              [--before PATH] [--chromium /usr/bin/chromium] [--runs 5] [--calls 500]
//
// --before adds an earlier build of the program as one more column, for before-and-after figures.
// Run it under `xvfb-run -a dbus-run-session`; the program's window needs xdotool. Figures:
//   size                stripped executable (the baseline adds Chromium's installed files); "+ engine"
//                       adds the shared WebKitGTK libraries the window needs
//   first frame         from asking for the program to the page's first frame drawn once it has loaded
//   first paint         from asking for the program to the page's first contentful paint
//   memory              proportional set size of every process of the run once the page is drawn, and
//                       of the window's own process, the web process and the network process
//   processor           share of one core used by all the run's processes over 5 s: at rest on the
//                       home screen, with the window unmapped (minimised), and on the progress screen
//                       while an operation waits for a slow router (the program only)
//   round trip          one no-op bridge call (App.GetRouterWebURL) on the home screen, median and mean;
//                       and the mean again with the page's motions paused (still), the bridge's own cost

import { execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, realpathSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pageActions } from './page_actions.mjs';
import {
  SAMPLE_MS,
  descendants,
  memoryByPart,
  parentOf,
  processorShare,
  pssMiB,
  sleep,
  watchFirstFrame,
  windowOf,
} from './processes.mjs';
import {
  lineMatching,
  openProgram,
  pageDrawn,
  readOptions,
  start,
  startRouterSim,
  stopChildren,
  whenPageDrawn,
} from './webdriver.mjs';

const options = readOptions(process.argv.slice(2), ['program', 'bare-window', 'devserver', 'router-sim'], {
  chromium: '/usr/bin/chromium',
  runs: '5',
  calls: '500',
});
const scratch = mkdtempSync(join(tmpdir(), 'mireloui-footprint-'));
const settleMs = 2000;
const routerPassword = 'footprint password';

// --- figures taken inside the page; the same text runs in every browser ---

// The wall-clock time of the first contentful paint; the entry appears once the frame is presented.
const firstPaintEpoch = `new Promise((done) => {
  new PerformanceObserver((list, observer) => {
    const entry = list.getEntries().find((e) => e.name === 'first-contentful-paint');
    if (entry) {
      observer.disconnect();
      done(performance.timeOrigin + entry.startTime);
    }
  }).observe({ type: 'paint', buffered: true });
})`;


function roundTrips(callExpression, calls) {
  return `
    const times = [];
    for (let i = 0; i < ${calls}; i++) {
      const begun = performance.now();
      await ${callExpression};
      times.push(performance.now() - begun);
    }
    const mean = times.reduce((sum, t) => sum + t, 0) / times.length;
    times.sort((a, b) => a - b);
    return { median: times[Math.floor(times.length / 2)], mean };`;
}

// The body run with every motion of the page paused, which takes the motions' share of both
// processes out of what the calls cost; the motions go on afterwards.
const whileStill = (body) => `
    const motions = document.getAnimations();
    motions.forEach((motion) => motion.pause());
    try {${body}} finally { motions.forEach((motion) => motion.play()); }`;

const windowCall = `window.__mireloui.call('App.GetRouterWebURL', ['http://r', ''])`;
const webModeCall = (token) => `fetch('/bridge/call', { method: 'POST',
  headers: { 'Content-Type': 'application/json', 'X-Bridge-Token': '${token}' },
  body: JSON.stringify({ name: 'App.GetRouterWebURL', args: ['http://r', ''] }) }).then((r) => r.json())`;

const settle = () => sleep(settleMs);

// Unmapped, the window is what a minimised one is to GTK and WebKit (Xvfb has no window manager).
async function processorShareHidden(windowPid) {
  const window = windowOf(windowPid);
  execFileSync('xdotool', ['windowunmap', '--sync', window]);
  try {
    await settle();
    return await processorShare(windowPid);
  } finally {
    execFileSync('xdotool', ['windowmap', '--sync', window]);
  }
}

function strippedMiB(path) {
  const copy = join(scratch, 'stripped');
  execFileSync('strip', ['-o', copy, path]);
  return statSync(copy).size / 2 ** 20;
}

function treeMiB(path) {
  let bytes = 0;
  for (const entry of readdirSync(path, { withFileTypes: true })) {
    const full = join(path, entry.name);
    if (entry.isDirectory()) bytes += treeMiB(full) * 2 ** 20;
    else if (entry.isFile()) bytes += statSync(full).size;
  }
  return bytes / 2 ** 20;
}

// The shared web engine the window uses, which a Chromium install carries inside itself.
function webKitMiB() {
  const libraries = '/usr/lib/x86_64-linux-gnu';
  const files = readdirSync(libraries)
    .filter((name) => /^lib(webkit2gtk|javascriptcoregtk)-4\.1\.so/.test(name))
    .map((name) => realpathSync(join(libraries, name)));
  const bytes = [...new Set(files)].reduce((sum, file) => sum + statSync(file).size, 0);
  return bytes / 2 ** 20 + treeMiB(join(libraries, 'webkit2gtk-4.1'));
}

// --- one start of each ---

// The program on its progress screen: it connects to the simulator and deletes an interface's
// routes while the simulator holds the next router request back, so the operation waits.
async function toProgressScreen(program, routerSim) {
  const { press, fill, seeHeading } = pageActions(program);
  await press('Управление маршрутами');
  await fill('URL роутера', routerSim.url);
  await fill('Логин', 'admin');
  await fill('Пароль', routerPassword);
  await press('Подключиться');
  await seeHeading('Управление маршрутами');
  await press('Удалить маршруты');
  await program.runAsync(`const done = arguments[0];
    const choose = () => {
      const select = document.querySelector('select');
      if (!select || select.options.length < 2) return setTimeout(choose, 50);
      select.value = select.options[1].value;
      select.dispatchEvent(new Event('change'));
      done();
    };
    choose();`);
  await press('Удалить маршруты');
  await routerSim.holdRequests();
  await press('Удалить');
  await seeHeading('Обработка...');
}

async function windowRun(binary, args, title, routerSim) {
  const firstFrame = watchFirstFrame(title);
  const program = await openProgram(binary, { HOME: scratch }, args);
  try {
    await whenPageDrawn(program.runAsync);
    const framedAt = await firstFrame.seen;
    const paintedAt = await program.runAsync(`${firstPaintEpoch}.then(arguments[0]);`);
    await settle();
    const windowPid = descendants(program.driverPid).find(
      (pid) => pid !== program.driverPid && parentOf(pid) === program.driverPid,
    );
    const figures = {
      firstFrame: framedAt - program.startedAt,
      firstPaint: paintedAt - program.startedAt,
      ...memoryByPart(windowPid),
      cpuHome: await processorShare(windowPid),
      cpuHidden: await processorShareHidden(windowPid),
    };
    const async = (body) =>
      program.runAsync(`const done = arguments[arguments.length - 1]; (async () => {${body}})().then(done);`);
    const calls = await async(roundTrips(windowCall, options.calls));
    const stillCalls = await async(whileStill(roundTrips(windowCall, options.calls)));
    Object.assign(figures, { roundTrip: calls.median, roundTripMean: calls.mean, roundTripStill: stillCalls.mean });
    if (routerSim) {
      await toProgressScreen(program, routerSim);
      await settle();
      figures.cpuProgress = await processorShare(windowPid);
      await pageActions(program).seeHeading('✅ Успех!');
    }
    return figures;
  } finally {
    firstFrame.stop();
    await program.close();
  }
}

async function webModeRun() {
  const playwright = new URL('../../frontend/node_modules/playwright-core/index.mjs', import.meta.url);
  const { chromium } = await import(playwright);
  const profile = mkdtempSync(join(scratch, 'profile-'));
  const startedAt = Date.now();
  const stderrOnly = ['ignore', 'ignore', 'pipe'];
  const server = start(options.devserver, ['--listen', '127.0.0.1:0'], { HOME: scratch }, stderrOnly);
  const banner = await lineMatching(server.stderr, /serving on /);
  const address = banner.replace(/^.*serving on /, '');
  const token = address.replace(/^.*#token=/, '');
  const browser = start(options.chromium, [
    `--user-data-dir=${profile}`, '--no-first-run', '--no-default-browser-check', '--no-sandbox',
    '--remote-debugging-port=0', '--window-size=800,850', `--app=${address}`,
  ], {}, stderrOnly);
  const endpoint = (await lineMatching(browser.stderr, /DevTools listening on /)).replace(/^.*listening on /, '');
  const connection = await chromium.connectOverCDP(endpoint);
  try {
    const page = connection.contexts()[0].pages().find((p) => p.url().startsWith('http://127.0.0.1'));
    // Expressions go through the debugger, which the page's CSP (no eval) does not restrict.
    await page.evaluate(pageDrawn);
    const paintedAt = await page.evaluate(firstPaintEpoch);
    await settle();
    const pids = [...descendants(browser.pid), server.pid];
    const calls = await page.evaluate(`(async () => {${roundTrips(webModeCall(token), options.calls)}})()`);
    return {
      firstPaint: paintedAt - startedAt,
      memory: pssMiB(pids),
      roundTrip: calls.median,
      roundTripMean: calls.mean,
    };
  } finally {
    await connection.close();
    browser.kill('SIGTERM');
    server.kill('SIGTERM');
  }
}

// The simulator with a switch that holds the next router request back for longer than a sample.
async function routerSimWithHold() {
  const url = await startRouterSim(options['router-sim'], routerPassword);
  const control = (path, body) =>
    fetch(`${url}/_sim/${path}`, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body) });
  return {
    url,
    holdRequests: () => control('faults', { path_prefix: '/rci', count: 1, delay_ms: settleMs + SAMPLE_MS + 2000 }),
  };
}

// --- report ---

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

function medians(results) {
  const keys = Object.keys(results[0]);
  return Object.fromEntries(keys.map((key) => [key, median(results.map((r) => r[key]))]));
}

const ROWS = [
  ['first frame', 'ms', 'firstFrame'],
  ['first paint', 'ms', 'firstPaint'],
  ['memory PSS', 'MiB', 'memory'],
  ['  window', 'MiB', 'memoryWindow'],
  ['  web proc.', 'MiB', 'memoryWeb'],
  ['  network', 'MiB', 'memoryNetwork'],
  ['cpu home', '%', 'cpuHome'],
  ['cpu progress', '%', 'cpuProgress'],
  ['cpu hidden', '%', 'cpuHidden'],
  ['round trip', 'ms', 'roundTrip'],
  // WebKit rounds page clocks to a millisecond; the mean over all calls is finer.
  ['  (mean)', 'ms', 'roundTripMean'],
  ['  (mean, still)', 'ms', 'roundTripStill'],
];

function printTable(columns) {
  const others = columns.slice(1);
  const cell = (text) => String(text).padStart(13);
  const figure = (value) => cell(value === undefined ? '-' : value.toFixed(2));
  const ratio = (value, base) => cell(value === undefined || base === undefined || base === 0 ? '-' : `x${(value / base).toFixed(2)}`);
  console.log(`${'figure'.padEnd(18)}${columns.map((c) => cell(c.name)).join('')}${others.map((c) => cell(`vs ${c.short}`)).join('')}`);
  for (const [label, unit, key] of ROWS) {
    const values = columns.map((c) => c.figures[key]);
    console.log(
      `${`${label} (${unit})`.padEnd(18)}${values.map(figure).join('')}${values.slice(1).map((v) => ratio(values[0], v)).join('')}`,
    );
  }
}

try {
  const routerSim = await routerSimWithHold();
  const subjects = [
    { name: 'mireloui', short: 'ours', run: () => windowRun(options.program, [], 'Mirelo GUI', routerSim) },
    ...(options.before ? [{ name: 'before', short: 'before', run: () => windowRun(options.before, [], 'Mirelo GUI', routerSim) }] : []),
    { name: 'bare', short: 'bare', run: () => windowRun(options['bare-window'], [], 'bare window') },
    { name: 'bare+motion', short: 'b+motion', run: () => windowRun(options['bare-window'], ['--animated'], 'bare window') },
    { name: 'Chromium', short: 'Chromium', run: webModeRun },
  ];
  const results = subjects.map(() => []);
  for (let i = 0; i < Number(options.runs); i++) {
    for (const [n, subject] of subjects.entries()) results[n].push(await subject.run());
  }
  const columns = subjects.map((subject, n) => ({ ...subject, figures: medians(results[n]) }));
  console.log(`(medians of ${options.runs} starts each, taking turns; ${options.calls} calls a start)`);
  printTable(columns);
  const desktopSize = strippedMiB(options.program);
  const webModeSize = strippedMiB(options.devserver) + treeMiB('/usr/lib/chromium');
  console.log(`size: ${desktopSize.toFixed(2)} MiB, with the engine ${(desktopSize + webKitMiB()).toFixed(2)} MiB; ` +
    `Chromium + web mode ${webModeSize.toFixed(2)} MiB`);
} finally {
  stopChildren();
  // Chromium's last children may still be writing to their profile for a moment.
  rmSync(scratch, { recursive: true, force: true, maxRetries: 10 });
}
