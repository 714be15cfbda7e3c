// Driving the desktop program through WebKitWebDriver, for the real-window test and the footprint
// figures. Every address used is on loopback.

import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { mkdirSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { createInterface } from 'node:readline';
import { join } from 'node:path';

const children = [];

// "--name value" pairs over the defaults; fails when a required name is missing.
export function readOptions(args, required, defaults = {}) {
  const found = { ...defaults };
  for (let i = 0; i < args.length; i += 2) found[args[i].replace(/^--/, '')] = args[i + 1];
  for (const name of required) {
    if (!found[name]) throw new Error(`missing --${name}`);
  }
  return found;
}

// A config folder inside `folder` with GTK's "no animations" setting, which WebKitGTK hands to the
// page as prefers-reduced-motion; given to a program as XDG_CONFIG_HOME.
export function configWithoutAnimations(folder) {
  const config = join(folder, 'config');
  mkdirSync(join(config, 'gtk-3.0'), { recursive: true });
  writeFileSync(join(config, 'gtk-3.0', 'settings.ini'), '[Settings]\ngtk-enable-animations=0\n');
  return config;
}

// Starts a helper process; stopChildren() ends every one of them.
export function start(command, args, env = {}, stdio = ['ignore', 'pipe', 'inherit']) {
  const child = spawn(command, args, { env: { ...process.env, ...env }, stdio });
  children.push(child);
  return child;
}

export function stopChildren() {
  for (const child of children) child.kill('SIGTERM');
}

// The first line of a stream matching the pattern.
export async function lineMatching(stream, pattern) {
  const lines = createInterface({ input: stream });
  for await (const line of lines) {
    if (pattern.test(line)) return line;
  }
  throw new Error(`the stream ended without a line matching ${pattern}`);
}

export async function freePort() {
  const server = createServer().listen(0, '127.0.0.1');
  await once(server, 'listening');
  const { port } = server.address();
  server.close();
  await once(server, 'close');
  return port;
}

// The router simulator on a free loopback port; its base address.
export async function startRouterSim(program, password) {
  const routerSim = start(program, ['--listen', '127.0.0.1:0'], { ROUTER_SIM_PASSWORD: password });
  const banner = await lineMatching(routerSim.stdout, /^router-sim: listening on /);
  return banner.replace('router-sim: listening on ', '');
}

// A WebDriver endpoint; throws on a WebDriver error.
function webDriver(base) {
  return async (method, path, body) => {
    const response = await fetch(base + path, {
      method,
      headers: { 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const reply = await response.json();
    if (!response.ok) throw new Error(`${method} ${path}: ${JSON.stringify(reply.value)}`);
    return reply.value;
  };
}

// Waits until the driver answers; fails when the driver ends first.
async function whenReady(driver, request) {
  let ended = false;
  driver.once('exit', () => (ended = true));
  for (;;) {
    if (ended) throw new Error('WebKitWebDriver ended before it was ready');
    try {
      if ((await request('GET', '/status')).ready) return;
    } catch {
      // not listening yet
    }
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

// The id WebDriver gives an element returned from a script.
const ELEMENT_KEY = 'element-6066-11e4-a52e-4f735466cecf';
function elementId(element) {
  if (!element?.[ELEMENT_KEY]) throw new Error(`not an element: ${JSON.stringify(element)}`);
  return element[ELEMENT_KEY];
}

// Starts WebKitWebDriver and, through it, the program with automation allowed. `startedAt` is the
// wall-clock time just before the driver was asked to start the program.
export async function openProgram(program, env, args = []) {
  const port = await freePort();
  const driver = start('WebKitWebDriver', [`--port=${port}`], { ...env, MIRELOUI_AUTOMATION: '1' }, 'inherit');
  const request = webDriver(`http://127.0.0.1:${port}`);
  await whenReady(driver, request);
  const startedAt = Date.now();
  const session = await request('POST', '/session', {
    capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary: program, args } } },
  });
  const at = `/session/${session.sessionId}`;
  let open = true;
  return {
    driverPid: driver.pid,
    browserName: session.capabilities.browserName,
    startedAt,
    run: (script, args = []) => request('POST', `${at}/execute/sync`, { script, args }),
    runAsync: (script, args = []) => request('POST', `${at}/execute/async`, { script, args }),
    // Real input on an element the page handed back from a script.
    click: (element) => request('POST', `${at}/element/${elementId(element)}/click`, {}),
    clear: (element) => request('POST', `${at}/element/${elementId(element)}/clear`, {}),
    type: (element, text) => request('POST', `${at}/element/${elementId(element)}/value`, { text }),
    screenshot: async () => Buffer.from(await request('GET', `${at}/screenshot`), 'base64'),
    // Ends the session, which closes the window and ends the program.
    close: async () => {
      if (open) await request('DELETE', at);
      open = false;
    },
  };
}

// A promise, in the page, that settles once the page has loaded and drawn a frame.
export const pageDrawn = `new Promise((done) => {
  const drawn = () => document.readyState === 'complete' && document.body.childElementCount > 0;
  const twoFrames = () => requestAnimationFrame(() => requestAnimationFrame(() => done(true)));
  const wait = () => (drawn() ? twoFrames() : setTimeout(wait, 20));
  wait();
})`;

export function whenPageDrawn(runAsync) {
  return runAsync(`${pageDrawn}.then(arguments[0]);`);
}
