// The processes of a window run, watched from outside: their tree, memory, processor time, and the
// window's pixels as X shows them.

import { execFileSync } from 'node:child_process';
import { readFileSync, readdirSync } from 'node:fs';

/** How long processor use is sampled. */
export const SAMPLE_MS = 5000;

function statFields(pid) {
  const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
  return stat.slice(stat.lastIndexOf(')') + 2).split(' ');
}

export const parentOf = (pid) => Number(statFields(pid)[1]);

export function descendants(root) {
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

export function pssMiB(pids) {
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

// The part of the processes' proportional set size that maps shared libraries (their code and data
// pages touched), in MiB.
export function librariesPssMiB(pids) {
  let kib = 0;
  for (const pid of pids) {
    try {
      let library = false;
      for (const line of readFileSync(`/proc/${pid}/smaps`, 'utf8').split('\n')) {
        if (/^[0-9a-f]+-[0-9a-f]+ /.test(line)) library = /\.so[.\d]*$/.test(line);
        else if (library && line.startsWith('Pss:')) kib += Number(line.split(/\s+/)[1]);
      }
    } catch {
      // the process has ended meanwhile
    }
  }
  return kib / 1024;
}

const commandOf = (pid) => readFileSync(`/proc/${pid}/comm`, 'utf8').trim();

// The window's processes by their part: its own, the web process (and the libraries' share of it)
// and the network process.
export function memoryByPart(windowPid) {
  const pids = descendants(windowPid);
  const webPids = pids.filter((pid) => /^WebKitWebProc/.test(commandOf(pid)));
  return {
    memory: pssMiB(pids),
    memoryWindow: pssMiB([windowPid]),
    memoryWeb: pssMiB(webPids),
    memoryWebLibraries: librariesPssMiB(webPids),
    memoryNetwork: pssMiB(pids.filter((pid) => /^WebKitNetwork/.test(commandOf(pid)))),
  };
}

// Processor time of the processes (user and system, all threads) in clock ticks.
function cpuTicks(pids) {
  let ticks = 0;
  for (const pid of pids) {
    try {
      const fields = statFields(pid);
      ticks += Number(fields[11]) + Number(fields[12]);
    } catch {
      // the process has ended meanwhile
    }
  }
  return ticks;
}

const TICKS_PER_SECOND = Number(execFileSync('getconf', ['CLK_TCK']).toString());
export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The share of one core, in percent, that the process tree used over the sample time.
export async function processorShare(rootPid, sampleMs = SAMPLE_MS) {
  const pids = descendants(rootPid);
  const before = cpuTicks(pids);
  await sleep(sampleMs);
  return (((cpuTicks(pids) - before) / TICKS_PER_SECOND) * 100 * 1000) / sampleMs;
}

// The window with the process's id, as X knows it.
export function windowOf(pid) {
  return execFileSync('xdotool', ['search', '--sync', '--onlyvisible', '--pid', String(pid)]).toString().trim().split('\n')[0];
}

// The colour of one pixel of the window with the title, or undefined while there is no such window.
function pixelOf(title, x, y) {
  try {
    const window = execFileSync('xdotool', ['search', '--onlyvisible', '--name', `^${title}$`], { stdio: 'pipe' });
    const text = execFileSync('import', ['-window', window.toString().split('\n')[0], '-crop', `1x1+${x}+${y}`, 'txt:-']);
    return text.toString().match(/srgb\((\d+),(\d+),(\d+)\)/).slice(1, 4).map(Number);
  } catch {
    return undefined;
  }
}

// Watches for the moment the window with the title first shows the page: both pages start with a
// dark blue backdrop, the window itself is lighter. Watched from outside, about every 60 ms; `seen`
// settles with the wall-clock time, or with undefined once stopped; `shownAt()` is the wall-clock
// time the window itself was first seen, before its page.
export function watchFirstFrame(title) {
  let watching = true;
  let shownAt;
  const seen = (async () => {
    while (watching) {
      const colour = pixelOf(title, 5, 5);
      if (colour) shownAt ??= Date.now();
      if (colour && colour[2] < 160 && colour[0] < 60) return Date.now();
      await sleep(5);
    }
    return undefined;
  })();
  return { seen, shownAt: () => shownAt, stop: () => (watching = false) };
}
