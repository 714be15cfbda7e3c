// mirelo.exe under Wine against the Linux router simulator on loopback: check signs in and names the
// router, routes sync adds the list's routes and deletes the one that is not in it, and saves; a
// router saved under a Cyrillic name keeps its password in the Credential Manager, and a plan syncs
// it by that name with no password in the environment.
// Usage: node mirelo_under_wine.mjs WINE_RUN WINE_PREFIX MIRELO_EXE ROUTER_SIM
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import assert from 'node:assert/strict';

import { run, startRouterSimulator } from './wine_support.mjs';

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

// Saves the simulator as "офис" with its password, applies a plan that names it, and forgets it.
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
  } finally {
    const forget = await runMirelo(url, ['routers', 'forget', 'офис'], { env: {} });
    assert.equal(forget.status, 0, forget.err);
  }
}

// A Windows path for a Linux one: Wine shows the root as drive Z.
const windowsPath = (path) => 'Z:' + path.replaceAll('/', '\\');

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
  console.log('mirelo.exe check, routes sync, routers and apply under Wine: passed');
} finally {
  sim.kill();
  rmSync(folder, { recursive: true, force: true });
}
