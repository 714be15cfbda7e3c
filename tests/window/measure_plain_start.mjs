// Figures of the desktop program started plainly, as a user starts it (no WebDriver), next to the
// bare WebKitGTK window (bench/bare-window) still and with one endless motion, each with WebKit's
// default renderer and with the shared-memory one (WEBKIT_DISABLE_DMABUF_RENDERER=1). Everything is
// watched from outside, in one run, starts taking turns; the figures are medians, and the program's
// are also given as ratios to the bare window's of the same renderer.
//
//   node measure_plain_start.mjs --program PATH --bare-window PATH [--runs 3] [--settle-ms 10000]
//
// Run it under `xvfb-run -a dbus-run-session`; it needs xdotool and ImageMagick's `import`. Figures:
//   first frame   from starting the program to the window first showing the page's backdrop (pixels)
//   memory        proportional set size of the program's process tree, 2 s after the first frame
//   cpu moving    share of one core used by the tree over 5 s, the window focused and just started,
//                 while the page's motions play
//   cpu at rest   the same once the window has been left untouched past --settle-ms (the page's quiet
//                 time before its motions settle)
// Targets checked for the default renderer: at rest within 1 % of a core above the bare window;
// moving within 1.2x the bare window with one motion; memory within 1.1x and first frame within
// 1.25x the bare window.

import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { descendants, processorShare, pssMiB, sleep, watchFirstFrame, windowOf } from './processes.mjs';
import { readOptions } from './webdriver.mjs';

const options = readOptions(process.argv.slice(2), ['program', 'bare-window'], { runs: '3', 'settle-ms': '10000' });
const scratch = mkdtempSync(join(tmpdir(), 'mireloui-plain-start-'));
const DRAWN_MS = 2000;
const MOVING_AFTER_FOCUS_MS = 1000;

const RENDERERS = [
  { name: 'default', env: {} },
  { name: 'shared memory', env: { WEBKIT_DISABLE_DMABUF_RENDERER: '1' } },
];
const SUBJECTS = [
  { name: 'mireloui', binary: options.program, args: [], title: 'Mirelo GUI' },
  { name: 'bare', binary: options['bare-window'], args: [], title: 'bare window' },
  { name: 'bare+motion', binary: options['bare-window'], args: ['--animated'], title: 'bare window' },
];

/** Ends the program and whatever it started, and waits until they are gone. */
async function stopTree(pid) {
  const pids = descendants(pid);
  for (const each of pids.reverse()) {
    try {
      process.kill(each, 'SIGTERM');
    } catch {
      // already gone
    }
  }
  for (let look = 0; look < 100 && pids.some(alive); look++) await sleep(50);
  for (const each of pids.filter(alive)) process.kill(each, 'SIGKILL');
}

function alive(pid) {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
}

async function plainStart(subject, renderer) {
  const firstFrame = watchFirstFrame(subject.title);
  const env = { ...process.env, HOME: scratch, ...renderer.env };
  if (!renderer.env.WEBKIT_DISABLE_DMABUF_RENDERER) delete env.WEBKIT_DISABLE_DMABUF_RENDERER;
  const startedAt = Date.now();
  const child = spawn(subject.binary, subject.args, { env, stdio: 'ignore' });
  try {
    const framedAt = await firstFrame.seen;
    // Xvfb has no window manager to give the new window focus, as a desktop does.
    execFileSync('xdotool', ['windowfocus', '--sync', windowOf(child.pid)]);
    const focusedAt = Date.now();
    await sleep(Math.max(0, framedAt + DRAWN_MS - Date.now()));
    const memory = pssMiB(descendants(child.pid));
    await sleep(Math.max(0, focusedAt + MOVING_AFTER_FOCUS_MS - Date.now()));
    const cpuMoving = await processorShare(child.pid);
    await sleep(Math.max(0, focusedAt + Number(options['settle-ms']) + 1000 - Date.now()));
    const cpuRest = await processorShare(child.pid);
    return { firstFrame: framedAt - startedAt, memory, cpuMoving, cpuRest };
  } finally {
    firstFrame.stop();
    await stopTree(child.pid);
  }
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const ROWS = [
  ['first frame', 'ms', 'firstFrame'],
  ['memory PSS', 'MiB', 'memory'],
  ['cpu moving', '%', 'cpuMoving'],
  ['cpu at rest', '%', 'cpuRest'],
];

function printRenderer(renderer, figures) {
  const [ours, bare, moving] = SUBJECTS.map((subject) => figures[subject.name]);
  const cell = (text) => String(text).padStart(13);
  console.log(`\n${renderer.name} renderer`);
  console.log(`${'figure'.padEnd(18)}${[...SUBJECTS.map((s) => s.name), 'vs bare', 'vs b+motion'].map(cell).join('')}`);
  for (const [label, unit, key] of ROWS) {
    const ratio = (base) => cell(base[key] === 0 ? '-' : `x${(ours[key] / base[key]).toFixed(2)}`);
    const values = [ours, bare, moving].map((f) => cell(f[key].toFixed(2))).join('');
    console.log(`${`${label} (${unit})`.padEnd(18)}${values}${ratio(bare)}${ratio(moving)}`);
  }
  return [
    ['at rest <= bare + 1 % of a core', ours.cpuRest <= bare.cpuRest + 1],
    ['moving <= 1.2x bare+motion', ours.cpuMoving <= 1.2 * moving.cpuMoving],
    ['memory <= 1.1x bare', ours.memory <= 1.1 * bare.memory],
    ['first frame <= 1.25x bare', ours.firstFrame <= 1.25 * bare.firstFrame],
  ];
}

try {
  const results = new Map();
  for (let run = 0; run < Number(options.runs); run++) {
    for (const renderer of RENDERERS) {
      for (const subject of SUBJECTS) {
        const key = `${renderer.name}/${subject.name}`;
        results.set(key, [...(results.get(key) ?? []), await plainStart(subject, renderer)]);
      }
    }
  }
  console.log(`(medians of ${options.runs} plain starts each, taking turns; quiet time ${options['settle-ms']} ms)`);
  for (const renderer of RENDERERS) {
    const figures = Object.fromEntries(
      SUBJECTS.map((subject) => {
        const runs = results.get(`${renderer.name}/${subject.name}`);
        return [subject.name, Object.fromEntries(ROWS.map(([, , key]) => [key, median(runs.map((r) => r[key]))]))];
      }),
    );
    const targets = printRenderer(renderer, figures);
    if (renderer === RENDERERS[0]) for (const [target, met] of targets) console.log(`  ${met ? 'met    ' : 'missed '} ${target}`);
  }
} finally {
  rmSync(scratch, { recursive: true, force: true, maxRetries: 10 });
}
