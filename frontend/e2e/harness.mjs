// What the browser journeys share: the router simulator, the web-mode server,
// Debian's Chromium, a loopback file server and screenshots.
// Everything listens on 127.0.0.1 only.

import { spawn } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { appendFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { dirname, extname, join, resolve } from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const frontendDir = resolve(dirname(fileURLToPath(import.meta.url)), '..');
export const repoRoot = resolve(frontendDir, '..');
export const distDir = join(frontendDir, 'dist');
const binDir = process.env.MIRELOUI_BIN_DIR ? resolve(process.env.MIRELOUI_BIN_DIR) : join(repoRoot, 'build', 'default', 'bin');
const screenshotDir = join(repoRoot, 'build', 'test-artifacts', 'screenshots');

// Bounds for a helper process to announce itself; a missing banner fails the run instead of hanging it.
const START_BOUND_MS = 30_000;

export const CHROMIUM_PATH = '/usr/bin/chromium';
export const CHROMIUM_FLAGS = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

export const SIM_LOGIN = 'admin';
export const SIM_PASSWORD = 'e2e-' + randomBytes(6).toString('hex');

export function binary(name) {
  const path = join(binDir, name);
  if (!existsSync(path)) {
    throw new Error(`${name} not built: ${path} is missing (build the project, or set MIRELOUI_BIN_DIR)`);
  }
  return path;
}

// Every scratch directory goes when the test process ends, whichever way its tests went.
const scratchDirs = [];
process.on('exit', () => {
  for (const dir of scratchDirs) rmSync(dir, { recursive: true, force: true });
});

export function scratchDir(label) {
  const dir = mkdtempSync(join(tmpdir(), `mireloui-e2e-${label}-`));
  scratchDirs.push(dir);
  return dir;
}

/** Starts a program and resolves with the first line of `stream` that matches `banner`.
    `group`: the program leads a process group of its own, and a stop ends the whole group. */
function startProgram(path, args, { env, stream, banner, group = false }) {
  const child = spawn(path, args, { env: { ...process.env, ...env }, stdio: ['ignore', 'pipe', 'pipe'], detached: group });
  const name = path.split('/').pop();
  const output = [];
  const kill = (signal) => (group ? process.kill(-child.pid, signal) : child.kill(signal));
  return new Promise((resolveStart, rejectStart) => {
    const fail = (why) => {
      kill('SIGKILL');
      rejectStart(new Error(`${name} ${why}; its output:\n${output.join('\n')}`));
    };
    const timer = setTimeout(() => fail(`did not announce itself within ${START_BOUND_MS} ms`), START_BOUND_MS);
    for (const source of ['stdout', 'stderr']) {
      createInterface({ input: child[source] }).on('line', (line) => {
        output.push(line);
        const match = source === stream && line.match(banner);
        if (match) {
          clearTimeout(timer);
          resolveStart({ child, kill, match, output });
        }
      });
    }
    child.on('error', (error) => fail(`could not start: ${error.message}`));
    child.on('exit', (code, signal) => fail(`ended before it was ready (code ${code}, signal ${signal})`));
  });
}

async function stopProgram({ child, kill }) {
  if (child.exitCode !== null || child.signalCode !== null) return;
  child.removeAllListeners('exit');
  const ended = new Promise((done) => child.once('exit', done));
  kill('SIGTERM');
  const forced = setTimeout(() => kill('SIGKILL'), 5_000);
  await ended;
  clearTimeout(forced);
}

/** The router simulator and its control surface (/_sim/). */
export async function startRouterSim(extraArgs = []) {
  const started = await startProgram(binary('router-sim'), ['--listen', '127.0.0.1:0', '--login', SIM_LOGIN, ...extraArgs], {
    env: { ROUTER_SIM_PASSWORD: SIM_PASSWORD },
    stream: 'stdout',
    banner: /router-sim: listening on (http:\/\/127\.0\.0\.1:\d+)/,
  });
  const url = started.match[1];

  async function control(method, path, body) {
    const reply = await fetch(`${url}/_sim/${path}`, {
      method,
      headers: body ? { 'Content-Type': 'application/json' } : {},
      body: body ? JSON.stringify(body) : undefined,
    });
    const text = await reply.text();
    if (!reply.ok) throw new Error(`router-sim ${method} /_sim/${path}: HTTP ${reply.status} ${text}`);
    return text ? JSON.parse(text) : null;
  }

  return {
    url,
    state: () => control('GET', 'state'),
    reset: (defaults = true) => control('POST', 'reset', { defaults }),
    setMode: (active) => control('POST', 'mode', { active }),
    addInterface: (record) => control('POST', 'interfaces', record),
    addRoute: (route) => control('POST', 'routes', route),
    addFault: (fault) => control('POST', 'faults', fault),
    clearFaults: () => control('POST', 'faults/clear', {}),
    stop: () => stopProgram(started),
  };
}

// The password of the journeys' own keyring (see startDevserver).
const KEYRING_PASSWORD = 'mireloui-e2e-keyring';

// Runs a program in a private D-Bus session with a keyring of its own, unlocked; the keyring's file
// stays in the home folder the program is given, so a later run with that home finds what it stored.
const WITH_KEYRING = [
  'dbus-run-session',
  '--',
  'sh',
  '-c',
  'printf %s "$KEYRING_PASSWORD" | gnome-keyring-daemon --unlock --components=secrets >/dev/null && exec "$@"',
  'sh',
];

/**
 * The web-mode server with its dialog-answers file; `answerDialog` queues the next chosen path.
 * Its home folder (settings, saved routers, cookies) is `home` when given, so a restart finds what the
 * last run kept, else one of its own. `keyring`: it runs with a keyring of its own (see WITH_KEYRING);
 * otherwise there is no keyring at all, and never the user's.
 */
export async function startDevserver({ home = scratchDir('home'), keyring = false } = {}) {
  const answersFile = join(home, 'dialog-answers.txt');
  writeFileSync(answersFile, '');
  const token = randomBytes(16).toString('hex');
  const command = [binary('mireloui-devserver'), '--listen', '127.0.0.1:0', '--token', token, '--dialog-answers', answersFile];
  const [path, ...args] = keyring ? [...WITH_KEYRING, ...command] : command;
  const env = {
    HOME: home,
    XDG_CONFIG_HOME: join(home, '.config'),
    XDG_DATA_HOME: join(home, '.local', 'share'),
    ...(keyring ? { KEYRING_PASSWORD } : { DBUS_SESSION_BUS_ADDRESS: '' }),
  };
  const started = await startProgram(path, args, {
    env,
    stream: 'stderr',
    banner: /mireloui-devserver: serving on (http:\/\/\S+\/)/,
    group: keyring,
  });
  return {
    // The server does not print a token it was given.
    pageUrl: `${started.match[1]}#token=${token}`,
    home,
    output: started.output,
    answerDialog(path) {
      appendFileSync(answersFile, `${path}\n`);
    },
    stop: () => stopProgram(started),
  };
}

const CONTENT_TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.png': 'image/png' };

/** A loopback HTTP server; `lookup(path)` gives the body to serve, or undefined for 404. */
async function serve(lookup) {
  const server = createServer((request, response) => {
    const asked = new URL(request.url, 'http://127.0.0.1').pathname;
    const path = asked === '/' ? '/index.html' : asked;
    const body = lookup(path);
    const type = CONTENT_TYPES[extname(path)] ?? 'text/plain';
    response.writeHead(body === undefined ? 404 : 200, { 'Content-Type': `${type}; charset=utf-8` });
    response.end(body ?? 'not found');
  });
  await new Promise((listening) => server.listen(0, '127.0.0.1', listening));
  return {
    url: `http://127.0.0.1:${server.address().port}`,
    stop: () => new Promise((closed) => server.close(closed)),
  };
}

/** Serves fixed texts, e.g. route lists to download: `files` maps a path to its body. */
export function startFileServer(files) {
  return serve((path) => files[path]);
}

/** Serves the built page from dist/ the way the web mode does. */
export function startPageServer() {
  if (!existsSync(join(distDir, 'index.html'))) throw new Error(`page not built: ${distDir}/index.html is missing (npm run build)`);
  return serve((path) => {
    const file = resolve(distDir, `.${path}`);
    return file.startsWith(distDir) && existsSync(file) ? readFileSync(file) : undefined;
  });
}

/** Headless Chromium with a fresh profile; the page's window is 800 × 850 unless said otherwise.
    Reduced motion: the journeys click buttons that would otherwise pulse without end.
    `env`: variables the browser gets beside the test's own (e.g. a font configuration of its own). */
export async function launchBrowser({ width = 800, height = 850, env = {} } = {}) {
  if (!existsSync(CHROMIUM_PATH)) throw new Error(`Chromium is not installed at ${CHROMIUM_PATH}`);
  const profile = scratchDir('profile');
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: CHROMIUM_PATH,
    headless: true,
    args: CHROMIUM_FLAGS,
    env: { ...process.env, ...env },
    viewport: { width, height },
    reducedMotion: 'reduce',
  });
  const page = context.pages()[0] ?? (await context.newPage());
  const problems = [];
  page.on('pageerror', (error) => problems.push(error.message));
  return {
    context,
    page,
    problems,
    async stop() {
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

/**
 * One journey's world: the router simulator (started with `simArgs`), the web-mode
 * server, and a browser showing the page. What did start is stopped again when a later part fails.
 */
export async function startJourney(simArgs = []) {
  const started = [];
  const stopAll = async () => {
    for (const part of started.reverse()) await part.stop();
  };
  try {
    const sim = await startRouterSim(simArgs);
    started.push(sim);
    const devserver = await startDevserver();
    started.push(devserver);
    const browser = await launchBrowser();
    started.push(browser);
    await browser.page.goto(devserver.pageUrl);
    return { sim, devserver, browser, page: browser.page, stop: stopAll };
  } catch (failure) {
    await stopAll();
    throw failure;
  }
}

export async function screenshot(page, name) {
  mkdirSync(screenshotDir, { recursive: true });
  await page.screenshot({ path: join(screenshotDir, `${name}.png`) });
}

/**
 * A screenshot of a screen people look at in the docs: to the test artifacts, and, when
 * MIRELOUI_SCREENSHOT_DIR names a folder (relative to the repository), there as well at 800 × 850 and
 * at 500 × 850.
 */
export async function keepScreenshot(page, name) {
  await screenshot(page, name);
  if (!process.env.MIRELOUI_SCREENSHOT_DIR) return;
  const dir = resolve(repoRoot, process.env.MIRELOUI_SCREENSHOT_DIR);
  mkdirSync(dir, { recursive: true });
  const size = page.viewportSize();
  for (const width of [800, 500]) {
    await page.setViewportSize({ width, height: 850 });
    await page.screenshot({ path: join(dir, `${name}-${width}.png`), caret: 'hide' });
  }
  await page.setViewportSize(size);
}

/** Records every text the progress screen shows, in order, for later comparison. */
export async function recordProgressTexts(page) {
  await page.evaluate(() => {
    const seen = [];
    window.__progressTexts = seen;
    new MutationObserver(() => {
      const progressScreen = [...document.querySelectorAll('[role="status"]')].find(
        (element) => element.querySelector('h2')?.textContent === 'Обработка...',
      );
      const text = progressScreen?.querySelector('p')?.textContent;
      if (text && seen[seen.length - 1] !== text) seen.push(text);
    }).observe(document.body, { subtree: true, childList: true, characterData: true });
  });
  return () => page.evaluate(() => window.__progressTexts);
}

/** A WireGuard configuration with the nine AWG values, as a user downloads it from a VPN provider. */
export function writeAwgConf(dir, fileName, { address, endpoint, asc }) {
  const key = () => randomBytes(32).toString('base64');
  const path = join(dir, fileName);
  writeFileSync(
    path,
    [
      '[Interface]',
      `PrivateKey = ${key()}`,
      `Address = ${address}`,
      'DNS = 1.1.1.1',
      ...Object.entries(asc).map(([name, value]) => `${name} = ${value}`),
      '',
      '[Peer]',
      `PublicKey = ${key()}`,
      'AllowedIPs = 0.0.0.0/0',
      `Endpoint = ${endpoint}`,
      'PersistentKeepalive = 25',
      '',
    ].join('\n'),
  );
  return path;
}
