// mireloui-devserver.exe under Wine against the Linux router simulator on loopback: the token rule
// guards calls, a call signs in to the router and the next lists its WireGuard interfaces, and Ctrl-C
// (Wine hands a SIGINT to the console control handler) ends the server cleanly.
// Usage: node devserver_under_wine.mjs WINE_RUN WINE_PREFIX DEVSERVER_EXE ROUTER_SIM
import { spawn } from 'node:child_process';
import assert from 'node:assert/strict';

import { startRouterSimulator } from './wine_support.mjs';

const [wineRun, winePrefix, devserverExe, routerSim] = process.argv.slice(2);
const password = 'wine-test-password';

// Starts the server on a free port; resolves once its banner names the address and the token it made.
function startDevServer() {
  const server = spawn(wineRun, [winePrefix, devserverExe, '--listen', '127.0.0.1:0'], {
    stdio: ['ignore', 'inherit', 'pipe'],
  });
  let errors = '';
  const ended = new Promise((resolve) => server.on('exit', (code, signal) => resolve({ code, signal, errors })));
  const serving = new Promise((resolve, reject) => {
    server.stderr.on('data', (chunk) => {
      errors += chunk;
      const found = /serving on (http:\/\/127\.0\.0\.1:\d+\/)#token=(\S+)/.exec(errors);
      if (found) resolve({ address: found[1], token: found[2] });
    });
    ended.then(({ code }) => reject(new Error(`the server ended with ${code} before serving: ${errors}`)));
  });
  return { server, serving, ended };
}

async function call(address, token, name, args) {
  const reply = await fetch(new URL('bridge/call', address), {
    method: 'POST',
    headers: token === undefined ? {} : { 'X-Bridge-Token': token },
    body: JSON.stringify({ name, args }),
  });
  return { status: reply.status, body: await reply.text() };
}

const { sim, url } = await startRouterSimulator(routerSim, password);
const { server, serving, ended } = startDevServer();
try {
  const { address, token } = await serving;

  for (const wrong of [undefined, token + 'x']) {
    const refused = await call(address, wrong, 'App.ShowWgInterfaces', []);
    assert.equal(refused.status, 403, refused.body);
    assert.match(refused.body, /missing or wrong X-Bridge-Token/);
  }

  const signIn = await call(address, token, 'App.TestRouterConnection', [{ url, login: 'admin', password }]);
  assert.equal(signIn.status, 200, signIn.body);
  assert.deepEqual(JSON.parse(signIn.body), { result: null });

  const listed = await call(address, token, 'App.ShowWgInterfaces', []);
  assert.equal(listed.status, 200, listed.body);
  const interfaces = JSON.parse(listed.body).result;
  assert.ok(Array.isArray(interfaces), listed.body);
  assert.ok(JSON.stringify(interfaces).includes('Wireguard0'), listed.body);

  server.kill('SIGINT');
  const { code, signal, errors } = await ended;
  assert.deepEqual({ code, signal }, { code: 0, signal: null }, errors);
  console.log('mireloui-devserver.exe under Wine: passed');
} finally {
  server.kill();
  sim.kill();
}
