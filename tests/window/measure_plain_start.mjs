// Figures of the desktop program started plainly, as a user starts it (no WebDriver), next to the
// bare WebKitGTK window (bench/bare-window) still and with one endless motion, each with WebKit's
// default renderer and with the shared-memory one (WEBKIT_DISABLE_DMABUF_RENDERER=1). Two more
// columns show what the figures are made of: the program with every motion dropped (the desktop's
// "no animations" setting, which the page follows as reduced motion), and the bare window with as many
// turning squares as the home screen has endless motions (--motions). Everything is watched from
// outside, in one run, starts taking turns; the figures are medians, and the program's are also given
// as ratios to each other column of the same renderer. The machine's load is printed with them.
//
//   node measure_plain_start.mjs --program PATH --bare-window PATH [--runs 3] [--settle-ms 10000]
//                                [--motions 4] [--renderers default,shared-memory]
//
// Run it under `xvfb-run -a dbus-run-session`; it needs xdotool and ImageMagick's `import`. Figures:
//   first frame   from starting the program to the window first showing the page's backdrop (pixels);
//                 and the part of it until the window itself shows, before its page
//   memory        proportional set size of the program's process tree, 2 s after the first frame;
//                 and of its parts: the window's own process, the web process (and the part of it
//                 that maps shared libraries), the network process
//   cpu moving    share of one core used by the tree over 5 s, the window focused and just started,
//                 while the page's motions play
//   cpu at rest   the same once the window has been left untouched past --settle-ms (the page's quiet
//                 time before its motions settle)
// Targets checked for the default renderer: at rest within 1 % of a core above the bare window;
// moving within 1.2x the bare window with one motion; memory within 1.1x and first frame within
// 1.25x the bare window.

import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { descendants, memoryByPart, processorShare, sleep, watchFirstFrame, windowOf } from './processes.mjs';
import { configWithoutAnimations, readOptions } from './webdriver.mjs';

// The home screen's endless motions when this was written; a different count is given with --motions.
const HOME_SCREEN_MOTIONS = '4';
const options = readOptions(process.argv.slice(2), ['program', 'bare-window'], {
  runs: '3',
  'settle-ms': '10000',
  motions: HOME_SCREEN_MOTIONS,
  renderers: 'default,shared-memory',
});
const scratch = mkdtempSync(join(tmpdir(), 'mireloui-plain-start-'));
const DRAWN_MS = 2000;
const MOVING_AFTER_FOCUS_MS = 1000;

const RENDERERS = [
  { name: 'default', env: {} },
  { name: 'shared-memory', env: { WEBKIT_DISABLE_DMABUF_RENDERER: '1' } },
].filter((renderer) => options.renderers.split(',').includes(renderer.name));
const SUBJECTS = [
  { name: 'mireloui', binary: options.program, args: [], title: 'Mirelo GUI' },
  {
    name: 'no motion',
    binary: options.program,
    args: [],
    title: 'Mirelo GUI',
    env: { XDG_CONFIG_HOME: configWithoutAnimations(scratch) },
  },
  { name: 'bare', binary: options['bare-window'], args: [], title: 'bare window' },
  { name: 'bare+motion', binary: options['bare-window'], args: ['--animated'], title: 'bare window' },
  {
    name: `bare+${options.motions}`,
    binary: options['bare-window'],
    args: [`--animated=${options.motions}`],
    title: 'bare window',
  },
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
  const env = { ...process.env, HOME: scratch, ...renderer.env, ...subject.env };
  if (!renderer.env.WEBKIT_DISABLE_DMABUF_RENDERER) delete env.WEBKIT_DISABLE_DMABUF_RENDERER;
  const startedAt = Date.now();
  const child = spawn(subject.binary, subject.args, { env, stdio: 'ignore' });
  try {
    const framedAt = await firstFrame.seen;
    // Xvfb has no window manager to give the new window focus, as a desktop does.
    execFileSync('xdotool', ['windowfocus', '--sync', windowOf(child.pid)]);
    const focusedAt = Date.now();
    await sleep(Math.max(0, framedAt + DRAWN_MS - Date.now()));
    const memory = memoryByPart(child.pid);
    await sleep(Math.max(0, focusedAt + MOVING_AFTER_FOCUS_MS - Date.now()));
    const cpuMoving = await processorShare(child.pid);
    await sleep(Math.max(0, focusedAt + Number(options['settle-ms']) + 1000 - Date.now()));
    const cpuRest = await processorShare(child.pid);
    const windowShown = firstFrame.shownAt() - startedAt;
    return { firstFrame: framedAt - startedAt, windowShown, ...memory, cpuMoving, cpuRest };
  } finally {
    firstFrame.stop();
    await stopTree(child.pid);
  }
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const ROWS = [
  ['first frame', 'ms', 'firstFrame'],
  ['  window shown', 'ms', 'windowShown'],
  ['memory PSS', 'MiB', 'memory'],
  ['  window', 'MiB', 'memoryWindow'],
  ['  web', 'MiB', 'memoryWeb'],
  ['    libraries', 'MiB', 'memoryWebLibraries'],
  ['  network', 'MiB', 'memoryNetwork'],
  ['cpu moving', '%', 'cpuMoving'],
  ['cpu at rest', '%', 'cpuRest'],
];

function printRenderer(renderer, figures) {
  const { mireloui: ours, bare, 'bare+motion': moving } = figures;
  const others = SUBJECTS.slice(1);
  const cell = (text) => String(text).padStart(15);
  console.log(`\n${renderer.name} renderer`);
  const heads = [...SUBJECTS.map((s) => s.name), ...others.map((s) => `vs ${s.name}`)];
  console.log(`${'figure'.padEnd(18)}${heads.map(cell).join('')}`);
  for (const [label, unit, key] of ROWS) {
    const ratio = (base) => cell(base[key] === 0 ? '-' : `x${(ours[key] / base[key]).toFixed(2)}`);
    const values = SUBJECTS.map((s) => cell(figures[s.name][key].toFixed(2))).join('');
    const ratios = others.map((s) => ratio(figures[s.name])).join('');
    console.log(`${`${label} (${unit})`.padEnd(18)}${values}${ratios}`);
  }
  return [
    ['at rest <= bare + 1 % of a core', ours.cpuRest <= bare.cpuRest + 1],
    ['moving <= 1.2x bare+motion', ours.cpuMoving <= 1.2 * moving.cpuMoving],
    ['memory <= 1.1x bare', ours.memory <= 1.1 * bare.memory],
    ['first frame <= 1.25x bare', ours.firstFrame <= 1.25 * bare.firstFrame],
  ];
}

const load = () => loadavg().map((figure) => figure.toFixed(2)).join(' ');

try {
  const loadBefore = load();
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
  console.log(`(load average 1/5/15 min: ${loadBefore} before the run, ${load()} after it)`);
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
