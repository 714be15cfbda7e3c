// Prints the desktop program's footprint next to what a user would pick instead: the same page in
// Chromium through the web mode (mireloui-devserver). Both are measured in the same run, on the same
// virtual display, and every figure is also given as a ratio to that baseline.
//
//   node measure_footprint.mjs --program PATH --devserver PATH
//                              [--chromium /usr/bin/chromium] [--runs 5] [--calls 500]
//
// Run it under `xvfb-run -a dbus-run-session`. Figures:
//   size         stripped executable (the baseline adds Chromium's installed files); "+ engine" adds
//                the shared WebKitGTK libraries the window needs
//   first paint  from asking for the program to the page's first contentful paint
//   memory       proportional set size of every process of the run, once the page is drawn
//   round trip   one no-op bridge call (App.GetRouterWebURL), median of --calls calls

import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, realpathSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import {
  lineMatching,
  openProgram,
  pageDrawn,
  readOptions,
  start,
  stopChildren,
  whenPageDrawn,
} from './webdriver.mjs';

const options = readOptions(process.argv.slice(2), ['program', 'devserver'], {
  chromium: '/usr/bin/chromium',
  runs: '5',
  calls: '500',
});
const scratch = mkdtempSync(join(tmpdir(), 'mireloui-footprint-'));
const settleMs = 2000;

// --- figures taken inside the page; the same text runs in both browsers ---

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

const windowCall = `window.__mireloui.call('App.GetRouterWebURL', ['http://r', ''])`;
const webModeCall = (token) => `fetch('/bridge/call', { method: 'POST',
  headers: { 'Content-Type': 'application/json', 'X-Bridge-Token': '${token}' },
  body: JSON.stringify({ name: 'App.GetRouterWebURL', args: ['http://r', ''] }) }).then((r) => r.json())`;

// --- processes ---

function parentOf(pid) {
  const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
  return Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
}

function descendants(root) {
  const all = readdirSync('/proc').filter((name) => /^\d+$/.test(name)).map(Number);
  const found = new Set([root]);
  for (let grew = true; grew; ) {
    grew = false;
    for (const pid of all) {
      try {
        if (!found.has(pid) && found.has(parentOf(pid))) {
          found.add(pid);
          grew = true;
        }
      } catch {
        // the process has ended meanwhile
      }
    }
  }
  return [...found];
}

function pssMiB(pids) {
  let kib = 0;
  for (const pid of pids) {
    try {
      const line = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8').split('\n').find((l) => l.startsWith('Pss:'));
      kib += Number(line.split(/\s+/)[1]);
    } catch {
      // the process has ended meanwhile
    }
  }
  return kib / 1024;
}

const settle = () => new Promise((resolve) => setTimeout(resolve, settleMs));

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

async function desktopRun() {
  const program = await openProgram(options.program, { HOME: scratch });
  try {
    await whenPageDrawn(program.runAsync);
    const paintedAt = await program.runAsync(`${firstPaintEpoch}.then(arguments[0]);`);
    await settle();
    const programPid = descendants(program.driverPid).find(
      (pid) => pid !== program.driverPid && parentOf(pid) === program.driverPid,
    );
    const memory = pssMiB(descendants(programPid));
    const async = (body) =>
      program.runAsync(`const done = arguments[arguments.length - 1]; (async () => {${body}})().then(done);`);
    const calls = await async(roundTrips(windowCall, options.calls));
    const firstPaint = paintedAt - program.startedAt;
    return { firstPaint, memory, roundTrip: calls.median, roundTripMean: calls.mean };
  } finally {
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
    const memory = pssMiB([...descendants(browser.pid), server.pid]);
    const calls = await page.evaluate(`(async () => {${roundTrips(webModeCall(token), options.calls)}})()`);
    return { firstPaint: paintedAt - startedAt, memory, roundTrip: calls.median, roundTripMean: calls.mean };
  } finally {
    await connection.close();
    browser.kill('SIGTERM');
    server.kill('SIGTERM');
  }
}

// --- report ---

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function medians(run) {
  const results = [];
  for (let i = 0; i < Number(options.runs); i++) results.push(await run());
  return Object.fromEntries(Object.keys(results[0]).map((key) => [key, median(results.map((r) => r[key]))]));
}

function row(name, unit, ours, baseline) {
  const ratio = (ours / baseline).toFixed(2);
  const figure = (value) => `${value.toFixed(2).padStart(10)} ${unit.padEnd(3)}`;
  console.log(`${name.padEnd(12)} ${figure(ours)} ${figure(baseline)}  x${ratio}`);
}

try {
  const desktop = await medians(desktopRun);
  const webMode = await medians(webModeRun);
  const desktopSize = strippedMiB(options.program);
  const webModeSize = strippedMiB(options.devserver) + treeMiB('/usr/lib/chromium');
  console.log(`figure       mireloui (window)   Chromium + web mode   ratio`);
  console.log(`(medians of ${options.runs} starts, ${options.calls} calls each)`);
  row('size', 'MiB', desktopSize, webModeSize);
  row('+ engine', 'MiB', desktopSize + webKitMiB(), webModeSize);
  row('first paint', 'ms', desktop.firstPaint, webMode.firstPaint);
  row('memory PSS', 'MiB', desktop.memory, webMode.memory);
  row('round trip', 'ms', desktop.roundTrip, webMode.roundTrip);
  // WebKit rounds page clocks to a millisecond; the mean over all calls is finer.
  row('  (mean)', 'ms', desktop.roundTripMean, webMode.roundTripMean);
} finally {
  stopChildren();
  rmSync(scratch, { recursive: true, force: true });
}
