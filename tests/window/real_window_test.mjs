// The desktop program in its real window: WebKitWebDriver starts mireloui with automation allowed,
// and the test talks to the program through the page's own bridge, as the page does.
//
//   node real_window_test.mjs --program PATH --router-sim PATH --screenshot FILE
//
// Run it under `xvfb-run -a dbus-run-session`. Every address it uses is on loopback.

import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, test } from 'node:test';
import assert from 'node:assert/strict';
import { openProgram, readOptions, startRouterSim, stopChildren, whenPageDrawn } from './webdriver.mjs';

const options = readOptions(process.argv.slice(2), ['program', 'router-sim', 'screenshot']);
const routerPassword = 'window-test password';
const home = mkdtempSync(join(tmpdir(), 'mireloui-window-'));
let program;

// Ending the session closes the window and ends the program, also after a failure.
after(async () => {
  await program?.close();
  stopChildren();
  rmSync(home, { recursive: true, force: true });
});

test('the desktop window serves the page and its bridge', async () => {
  const routerUrl = await startRouterSim(options['router-sim'], routerPassword);
  assert.match(routerUrl, /^http:\/\/127\.0\.0\.1:\d+$/);

  program = await openProgram(options.program, { HOME: home });
  assert.equal(program.browserName, 'mireloui');
  const { run, runAsync } = program;
  // The answer comes back as the page's own JSON text: the driver's transport does not keep key order.
  const call = async (name, ...args) =>
    JSON.parse(
      await runAsync(
        `const [name, args, done] = arguments;
         window.__mireloui.call(name, args).then(
           (value) => done(JSON.stringify({ value })),
           (error) => done(JSON.stringify({
             error: error instanceof Error ? error.message : 'not an Error: ' + String(error),
           })));`,
        [name, args],
      ),
    );

  await whenPageDrawn(runAsync);
  assert.equal(await run('return location.href'), 'mireloui://app/');
  assert.equal(await run('return window.isSecureContext'), true);
  const evalRan = await run(`try { eval('1'); return 'eval ran'; } catch (error) { return error.name; }`);
  assert.equal(evalRan, 'EvalError');

  assert.deepEqual(await call('App.GetRouterWebURL', 'http://127.0.0.1:1/', 'otherConnections'), {
    value: 'http://127.0.0.1:1//otherConnections',
  });
  const refused = await call('App.TestRouterConnection', { url: routerUrl, login: 'admin', password: 'wrong' });
  assert.match(refused.error, /^ошибка авторизации: .*can't authorize in keenetic\. Verify your login and password/);
  const signedIn = await call('App.TestRouterConnection', { url: routerUrl, login: 'admin', password: routerPassword });
  assert.deepEqual(signedIn, { value: null });
  const listed = await call('App.ShowWgInterfaces');
  assert.deepEqual(listed.value.map((row) => Object.keys(row)), [['Id', 'Description', 'Type']]);
  assert.deepEqual(listed.value.map((row) => `${row.Id} ${row.Type}`), ['GigabitEthernet1 Основной']);
  assert.deepEqual(await call('App.DeleteRoutes'), {
    error: 'App.DeleteRoutes expects 1 argument, but the call passed 0',
  });
  assert.deepEqual(await call('App.Missing'), { error: 'unknown method App.Missing' });
  assert.deepEqual(await call('runtime.BrowserOpenURL', 'file:///etc/passwd'), {
    error: 'refusing to open "file:///etc/passwd": only http and https addresses are opened',
  });

  // A page that wanders off, here to the simulator's own pages, is held at its own origin.
  await run('location.href = arguments[0]', [`${routerUrl}/`]);
  await runAsync('setTimeout(arguments[0], 500)');
  assert.equal(await run('return location.href'), 'mireloui://app/');

  writeFileSync(options.screenshot, await program.screenshot());
  const [width, height, colours] = execFileSync('identify', ['-format', '%w %h %k', options.screenshot])
    .toString()
    .split(' ')
    .map(Number);
  assert.deepEqual([width, height], [800, 850]);
  assert.ok(colours > 16, `the screenshot has only ${colours} colours: the page was not drawn`);

  // Minimised, the window is unmapped (Xvfb has no window manager to do it): the endless motions rest
  // until it is shown again, and go on from where they were.
  const windowId = execFileSync('xdotool', ['search', '--onlyvisible', '--name', '^Mirelo GUI$']).toString().split('\n')[0];
  const motions = () =>
    run(`return { resting: document.documentElement.classList.contains('is-resting'),
                  states: document.getAnimations().filter((m) => m.effect.getTiming().iterations === Infinity)
                    .map((m) => getComputedStyle(m.effect.target, m.effect.pseudoElement).animationPlayState) };`);
  execFileSync('xdotool', ['windowunmap', '--sync', windowId]);
  await runAsync('setTimeout(arguments[0], 300)');
  const hidden = await motions();
  assert.equal(hidden.resting, true);
  assert.ok(hidden.states.length > 0 && hidden.states.every((state) => state === 'paused'), `motions: ${hidden.states}`);
  execFileSync('xdotool', ['windowmap', '--sync', windowId]);
  await runAsync('setTimeout(arguments[0], 300)');
  const shown = await motions();
  assert.equal(shown.resting, false);
  assert.ok(shown.states.every((state) => state === 'running'), `motions: ${shown.states}`);

  // Xvfb has no window manager to move focus, so xdotool does: the endless motions settle on their
  // still frame at once when focus leaves the window, and play again when it comes back.
  const playStates = async () =>
    new Set(
      await run(`return document.getAnimations().filter((m) => m.effect.getTiming().iterations === Infinity)
                   .map((m) => m.playState);`),
    );
  const focusGoesTo = async (window, state) => {
    execFileSync('xdotool', ['windowfocus', '--sync', window]);
    for (let look = 0; look < 50 && (await playStates()).has(state === 'running' ? 'paused' : 'running'); look++)
      await runAsync('setTimeout(arguments[0], 100)');
    assert.deepEqual(await playStates(), new Set([state]), `with focus on ${window}`);
  };
  const rootWindow = execFileSync('xdotool', ['search', '--maxdepth', '0', '--name', '']).toString().split('\n')[0];
  await focusGoesTo(rootWindow, 'paused');
  await focusGoesTo(windowId, 'running');

  await program.close();
});
