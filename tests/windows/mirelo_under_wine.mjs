// mirelo.exe under Wine against the Linux router simulator on loopback: check signs in and names the
// router, routes sync adds the list's routes and deletes the one that is not in it, and saves; a
// router saved under a Cyrillic name keeps its password in the Credential Manager, and a plan (or
// MIRELO_ROUTER) reaches it by that name with no password in the environment; awg create and routes
// add take files with Cyrillic names, in a Cyrillic folder, and a missing one is named.
// Usage: node mirelo_under_wine.mjs WINE_RUN WINE_PREFIX MIRELO_EXE ROUTER_SIM
import { copyFileSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import assert from 'node:assert/strict';

import { run, startRouterSimulator, windowsPath } from './wine_support.mjs';

const [wineRun, winePrefix, mireloExe, routerSim] = process.argv.slice(2);
const password = 'wine-test-password';

// Runs mirelo.exe with the simulator's address and the password in the environment, or with only
// what `env` gives when it is passed; `input` goes to standard input.
function runMirelo(url, args, { env, input } = {}) {
  env ??= { MIRELO_ROUTER: url, MIRELO_LOGIN: 'admin', MIRELO_PASSWORD: password };
  return run(wineRun, [winePrefix, mireloExe, ...args], { ...process.env, ...env, NO_COLOR: '1' }, input);
}

async function control(url, path, body) {
  const reply = await fetch(url + path, body ? { method: 'POST', body: JSON.stringify(body) } : {});
  assert.equal(reply.status, 200, `${path}: ${reply.status}`);
  return reply.json();
}

async function savedRoutes(url) {
  const state = await control(url, '/_sim/state');
  return state.saved_routes.map((route) => `${route.network}/${route.mask}`).sort();
}

// Saves the simulator as "офис" with its password, applies a plan that names it, checks it by the
// name in MIRELO_ROUTER, and forgets it.
async function syncSavedRouterByPlan(url, folder) {
  const add = await runMirelo(url, ['routers', 'add', 'офис', '--router', url, '--login', 'admin', '--password-stdin'], {
    env: {},
    input: password + '\n',
  });
  assert.equal(add.status, 0, add.err);
  try {
    writeFileSync(join(folder, 'office.bat'), 'route ADD 10.2.0.0 MASK 255.255.0.0 0.0.0.0\r\n');
    const plan = join(folder, 'plan.toml');
    writeFileSync(plan, `[routers."офис"]\ninterface = "Wireguard0"\nsources = ["office.bat"]\nallow-delete = true\n`);
    const apply = await runMirelo(url, ['apply', windowsPath(plan)], { env: {} });
    assert.equal(apply.status, 0, apply.out + apply.err);
    assert.match(apply.out, /офис/);
    assert.deepEqual(await savedRoutes(url), ['10.2.0.0/255.255.0.0']);
    // The environment's narrow text is UTF-8 in the programs' code page, so the name arrives whole.
    const byName = await runMirelo(url, ['check'], { env: { MIRELO_ROUTER: 'офис' } });
    assert.equal(byName.status, 0, byName.err);
    assert.equal(byName.out, 'Keenetic Ultra\t4.1.7\r\n');
  } finally {
    const forget = await runMirelo(url, ['routers', 'forget', 'офис'], { env: {} });
    assert.equal(forget.status, 0, forget.err);
  }
}

const awgConf = join(dirname(fileURLToPath(import.meta.url)), '..', 'data', 'awg', 'awg.conf');

// awg create and routes add with files named in Cyrillic: the names reach the file check and the
// reading whole, and the check's refusal names the file.
async function takeCyrillicFileNames(url, folder) {
  const cyrillic = join(folder, 'Мои настройки');
  mkdirSync(cyrillic);
  const conf = join(cyrillic, 'Мой VPN.conf');
  copyFileSync(awgConf, conf);
  const created = await runMirelo(url, ['awg', 'create', windowsPath(conf)]);
  assert.equal(created.status, 0, created.err);
  assert.equal(created.out, 'Wireguard1\r\n');
  const state = await control(url, '/_sim/state');
  assert.ok(
    state.interfaces.some((entry) => entry.id === 'Wireguard1'),
    JSON.stringify(state.interfaces.map((entry) => entry.id)),
  );

  const missing = windowsPath(join(cyrillic, 'Нет такого.conf'));
  const refused = await runMirelo(url, ['awg', 'create', missing]);
  assert.equal(refused.status, 2, refused.err);
  assert.ok(refused.err.includes(`FILE: no such file: ${missing}\r\n`), refused.err);

  const list = join(cyrillic, 'маршруты офиса.bat');
  writeFileSync(list, 'route ADD 10.3.0.0 MASK 255.255.0.0 0.0.0.0\r\n');
  const added = await runMirelo(url, ['routes', 'add', '--interface', 'Wireguard1', windowsPath(list)]);
  assert.equal(added.status, 0, added.err);
  assert.equal(added.out, 'Wireguard1: 1 routes added, 0 deleted\r\n');
}

const folder = mkdtempSync(join(tmpdir(), 'mirelo-wine-'));
const { sim, url } = await startRouterSimulator(routerSim, password);
try {
  const check = await runMirelo(url, ['check']);
  assert.equal(check.status, 0, check.err);
  // Windows text output ends its lines with CR LF.
  assert.equal(check.out, 'Keenetic Ultra\t4.1.7\r\n');

  await control(url, '/_sim/routes', { network: '172.16.0.0', mask: '255.255.0.0', interface: 'Wireguard0' });
  const list = join(folder, 'routes.bat');
  writeFileSync(list, 'route ADD 10.1.1.0 MASK 255.255.255.0 0.0.0.0\r\nroute ADD 10.1.2.0 MASK 255.255.255.0 0.0.0.0\r\n');
  const sync = await runMirelo(url, ['routes', 'sync', '--yes', '--interface', 'Wireguard0', windowsPath(list)]);
  assert.equal(sync.status, 0, sync.err);
  assert.equal(sync.out, 'Wireguard0: 2 routes added, 1 deleted\r\n');

  assert.deepEqual(await savedRoutes(url), ['10.1.1.0/255.255.255.0', '10.1.2.0/255.255.255.0']);

  await syncSavedRouterByPlan(url, folder);
  await takeCyrillicFileNames(url, folder);
  console.log('mirelo.exe check, routes sync, routers, apply, awg create and routes add under Wine: passed');
} finally {
  sim.kill();
  rmSync(folder, { recursive: true, force: true });
}
