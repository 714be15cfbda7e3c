// mireloui.exe under Wine with a stand-in browser of ours in place of Edge: the arguments it gets (a
// start page, never the ticket), the one-time ticket behind it, a second start handing over, the
// page's quit ending the browser, a pipe of the program's
// name made first by another program (the window opens all the same, and says so), Edge found where
// Windows registers it, and the program ending with the browser. Wine without a display gives no windows, so the program's polite ask to
// close the browser's windows finds none and it ends the browser's job instead. The window folder is
// the Wine user's own (%LOCALAPPDATA%\mireloui), so one run of this test at a time.
// Usage: node launcher_under_wine.mjs WINE_RUN WINE_PREFIX MIRELOUI_EXE STAND_IN_EXE SQUATTER_EXE
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import assert from 'node:assert/strict';

import { run, windowsPath } from './wine_support.mjs';

const [wineRun, winePrefix, mireloui, standIn, squatter] = process.argv.slice(2);

const folder = mkdtempSync(join(tmpdir(), 'mireloui-wine-'));
const record = join(folder, 'record.txt');
const env = {
  ...process.env,
  MIRELOUI_BROWSER: windowsPath(standIn),
  STAND_IN_RECORD: windowsPath(record),
};

const edgeKey = 'HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\msedge.exe';
const programs = [];

function startProgram(environment = env) {
  const program = spawn(wineRun, [winePrefix, mireloui], { env: environment, stdio: ['ignore', 'ignore', 'pipe'] });
  programs.push(program);
  let errors = '';
  program.stderr.on('data', (chunk) => (errors += chunk));
  const ended = new Promise((resolve) => program.on('exit', (code) => resolve({ code, errors })));
  return { program, ended };
}

const recordLines = () => (existsSync(record) ? readFileSync(record, 'utf8').split('\n').filter(Boolean) : []);

// Waits for the record to show the page loaded; fails when the program ends first.
async function untilPageLoaded(started) {
  let ended = null;
  started.ended.then((outcome) => (ended = outcome));
  for (;;) {
    const lines = recordLines();
    if (lines.some((line) => line.startsWith('page '))) return lines;
    assert.equal(ended, null, `the program ended before the page loaded: ${JSON.stringify(ended)}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

// The stand-in's Unix processes (Wine runs each Windows process as one), known by their arguments.
function standInProcesses() {
  return readdirSync('/proc')
    .filter((entry) => /^\d+$/.test(entry))
    .filter((pid) => {
      try {
        const command = readFileSync(`/proc/${pid}/cmdline`, 'utf8');
        return command.includes('stand-in-browser') && command.includes('--app=');
      } catch {
        return false;
      }
    });
}

// Waits for the stand-in's processes to go: Wine reports a Windows process ended (and the program
// goes on to its own end) a moment before its Unix process has left. A stand-in that is never ended
// keeps the test waiting, to fail at CTest's bound.
async function untilStandInsGone() {
  while (standInProcesses().length > 0) await new Promise((resolve) => setTimeout(resolve, 100));
}

// Starts the program and waits for the stand-in to load the page; the address its start page sent it
// to and the session cookie it got.
async function startWindow(environment = env) {
  rmSync(record, { force: true });
  const started = startProgram(environment);
  const lines = await untilPageLoaded(started);
  const start = lines[0].split(' ');
  const app = start.find((argument) => argument.startsWith('--app=')).slice('--app='.length);
  const [profile, size] = start.slice(1).filter((argument) => !argument.startsWith('--app='));
  assert.match(profile, /^--user-data-dir=C:\\users\\[^\\]+\\AppData\\Local\\mireloui\/browser-profile$/);
  assert.equal(size, '--window-size=800,850');
  // The command line, which every local user may read, names a start page only the user can read.
  assert.match(app, /^file:\/\/\/C:\/users\/[^/]+\/AppData\/Local\/mireloui\/start-pages\/\d+\.html$/);
  const opened = lines[1].slice('opened '.length);
  assert.match(opened, /^http:\/\/127\.0\.0\.1:\d+\/session\/[0-9a-f]{64}$/);
  assert.ok(!lines[0].includes(opened.split('/').pop()), 'the ticket is not on the command line');
  assert.match(lines[2], /^exchange 303 mireloui_session_\d+=/);
  assert.equal(lines[3], 'page 200');
  return { ...started, opened, cookie: lines[2].split(' ')[2].split(';')[0] };
}

try {
  const first = await startWindow();
  const ticketAgain = await fetch(first.opened, { redirect: 'manual' });
  assert.equal(ticketAgain.status, 403, 'a ticket is used once');

  const second = startProgram();
  const { code: secondCode, errors: secondErrors } = await second.ended;
  assert.equal(secondCode, 0, secondErrors);
  assert.match(secondErrors, /the program runs already; its window was brought forward/);
  assert.ok(recordLines().includes('handed-over'), recordLines().join('\n'));

  const quit = await fetch(new URL('/bridge/call', first.opened), {
    method: 'POST',
    headers: { Cookie: first.cookie },
    body: JSON.stringify({ name: 'runtime.Quit', args: [] }),
  });
  assert.equal(quit.status, 200, await quit.text());
  const { code: firstCode, errors: firstErrors } = await first.ended;
  assert.equal(firstCode, 0, firstErrors);
  await untilStandInsGone(); // the quit ends the browser

  // Edge as Windows registers it (App Paths) when no browser is named; the user closing it ends the program.
  const registered = await run(wineRun, [winePrefix, 'reg', 'add', edgeKey, '/ve', '/d', windowsPath(standIn), '/f']);
  assert.equal(registered.status, 0, registered.err);
  const withoutNamedBrowser = { ...env };
  delete withoutNamedBrowser.MIRELOUI_BROWSER;
  const closing = await startWindow(withoutNamedBrowser);
  for (const pid of standInProcesses()) process.kill(Number(pid), 'SIGKILL');
  const { code: closingCode, errors: closingErrors } = await closing.ended;
  assert.equal(closingCode, 0, closingErrors);

  // Another program makes the pipe first (under the name the first start made): the window opens all
  // the same, and the program says later starts cannot reach it.
  const squatting = spawn(wineRun, [winePrefix, squatter], { stdio: ['pipe', 'pipe', 'inherit'] });
  programs.push(squatting);
  await new Promise((resolve, reject) => {
    squatting.stdout.on('data', (chunk) => chunk.includes('ready') && resolve());
    squatting.on('exit', (code) => reject(new Error(`the squatter ended with ${code}`)));
  });
  const squatted = await startWindow();
  for (const pid of standInProcesses()) process.kill(Number(pid), 'SIGKILL');
  const { code: squattedCode, errors: squattedErrors } = await squatted.ended;
  assert.equal(squattedCode, 0, squattedErrors);
  assert.match(squattedErrors, /another program made the pipe by which later starts find this window first/);
  squatting.stdin.end();
  await untilStandInsGone();
  console.log('mireloui.exe with a stand-in browser under Wine: passed');
} finally {
  await run(wineRun, [winePrefix, 'reg', 'delete', edgeKey, '/f']);
  for (const program of programs) program.kill('SIGKILL');
  for (const pid of standInProcesses()) process.kill(Number(pid), 'SIGKILL');
  rmSync(folder, { recursive: true, force: true });
}
