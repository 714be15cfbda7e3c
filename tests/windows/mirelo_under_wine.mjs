// mirelo.exe under Wine against the Linux router simulator on loopback: check signs in and names the
// router, routes sync adds the list's routes and deletes the one that is not in it, and saves.
// Usage: node mirelo_under_wine.mjs WINE_RUN WINE_PREFIX MIRELO_EXE ROUTER_SIM
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import assert from 'node:assert/strict';

import { run, startRouterSimulator } from './wine_support.mjs';

const [wineRun, winePrefix, mireloExe, routerSim] = process.argv.slice(2);
const password = 'wine-test-password';

function runMirelo(url, args) {
  const env = { ...process.env, MIRELO_ROUTER: url, MIRELO_LOGIN: 'admin', MIRELO_PASSWORD: password, NO_COLOR: '1' };
  return run(wineRun, [winePrefix, mireloExe, ...args], env);
}

async function control(url, path, body) {
  const reply = await fetch(url + path, body ? { method: 'POST', body: JSON.stringify(body) } : {});
  assert.equal(reply.status, 200, `${path}: ${reply.status}`);
  return reply.json();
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

  const state = await control(url, '/_sim/state');
  const saved = state.saved_routes.map((route) => `${route.network}/${route.mask}`).sort();
  assert.deepEqual(saved, ['10.1.1.0/255.255.255.0', '10.1.2.0/255.255.255.0']);
  console.log('mirelo.exe check and routes sync under Wine: passed');
} finally {
  sim.kill();
  rmSync(folder, { recursive: true, force: true });
}
