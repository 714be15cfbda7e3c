// mirelo.exe under Wine against the Linux router simulator on loopback: check signs in and names the
// router, routes sync adds the list's routes and deletes the one that is not in it, and saves.
// Usage: node mirelo_under_wine.mjs WINE_RUN WINE_PREFIX MIRELO_EXE ROUTER_SIM
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import assert from 'node:assert/strict';

const [wineRun, winePrefix, mireloExe, routerSim] = process.argv.slice(2);
const password = 'wine-test-password';

// The simulator's address, from its first line; it ends with this script.
function startSimulator() {
  const sim = spawn(routerSim, ['--listen', '127.0.0.1:0', '--password', password, '--wireguard', '1'], {
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  return new Promise((resolve, reject) => {
    let text = '';
    sim.stdout.on('data', (chunk) => {
      text += chunk;
      const found = /listening on (http:\/\/127\.0\.0\.1:\d+)/.exec(text);
      if (found) resolve({ sim, url: found[1] });
    });
    sim.on('exit', (code) => reject(new Error(`router-sim ended with ${code}: ${text}`)));
  });
}

function runMirelo(url, args) {
  const env = { ...process.env, MIRELO_ROUTER: url, MIRELO_LOGIN: 'admin', MIRELO_PASSWORD: password, NO_COLOR: '1' };
  const child = spawn(wineRun, [winePrefix, mireloExe, ...args], { env, stdio: ['ignore', 'pipe', 'pipe'] });
  let out = '';
  let err = '';
  child.stdout.on('data', (chunk) => (out += chunk));
  child.stderr.on('data', (chunk) => (err += chunk));
  return new Promise((resolve) => child.on('close', (status) => resolve({ status, out, err })));
}

async function control(url, path, body) {
  const reply = await fetch(url + path, body ? { method: 'POST', body: JSON.stringify(body) } : {});
  assert.equal(reply.status, 200, `${path}: ${reply.status}`);
  return reply.json();
}

// A Windows path for a Linux one: Wine shows the root as drive Z.
const windowsPath = (path) => 'Z:' + path.replaceAll('/', '\\');

const folder = mkdtempSync(join(tmpdir(), 'mirelo-wine-'));
const { sim, url } = await startSimulator();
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
