// The setup program under Wine, in a Wine prefix of its own: a silent install puts the programs under
// %LOCALAPPDATA%\Programs\mireloui, the Start-menu entry (when the window is built), the uninstall
// entry and mirelo's folder at the end of a 3,000-character user PATH, which keeps every character;
// the installed mirelo.exe tells its version and checks the router simulator on loopback. A silent
// uninstall then takes all of that away and leaves the user's data folders as they were.
// Usage: node setup_under_wine.mjs WINE_RUN SETUP_EXE ROUTER_SIM VERSION PROGRAM.exe...
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import assert from 'node:assert/strict';

import { run, startRouterSimulator } from '../wine_support.mjs';

const [wineRun, setupExe, routerSim, version, ...programs] = process.argv.slice(2);
const wineServer = join(dirname(process.env.MIRELO_WINE ?? '/usr/lib/wine/wine64'), 'wineserver');
const winePrefix = mkdtempSync(join(tmpdir(), 'mireloui-setup-wine-'));
const password = 'wine-test-password';
const uninstallKey = 'HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\mireloui';

const wine = (program, ...args) => run(wineRun, [winePrefix, program, ...args], { ...process.env, NO_COLOR: '1' });

async function succeeds(what, result) {
  const { status, out, err } = await result;
  assert.equal(status, 0, `${what} ended with ${status}: ${out}${err}`);
  return out;
}

// Waits until every program in the prefix has ended (the uninstaller goes on in a copy of itself).
const programsEnded = () => run(wineServer, ['--wait'], { ...process.env, WINEPREFIX: winePrefix });

// A Linux path for a Windows one in the prefix.
const linuxPath = (windowsPath) => join(winePrefix, 'drive_c', windowsPath.slice(3).replaceAll('\\', '/'));

async function windowsFolder(variable) {
  const out = await succeeds(`echo %${variable}%`, wine('cmd', '/c', `echo %${variable}%`));
  return out.trim();
}

async function userPath() {
  const { status, out } = await wine('reg', 'query', 'HKCU\\Environment', '/v', 'Path');
  if (status !== 0) return undefined;
  return /^\s*Path\s+REG_(?:EXPAND_)?SZ\s+(.*?)\r?$/m.exec(out)?.[1];
}

const keyExists = async (key) => (await wine('reg', 'query', key)).status === 0;

// Entries like C:\Tools\folder-17 until the value is exactly 3,000 characters long.
function longPath() {
  let path = 'C:\\Tools\\folder-0';
  for (let entry = 1; path.length < 3000; entry++) path += `;C:\\Tools\\folder-${entry}`;
  return path.slice(0, 3000);
}

const { sim, url } = await startRouterSimulator(routerSim, password);
try {
  const localAppData = await windowsFolder('LOCALAPPDATA');
  const appData = await windowsFolder('APPDATA');
  const profile = await windowsFolder('USERPROFILE');
  const installDir = `${localAppData}\\Programs\\mireloui`;
  const shortcut = linuxPath(`${appData}\\Microsoft\\Windows\\Start Menu\\Programs\\Mirelo GUI.lnk`);
  const installedFiles = [
    ...programs.map((program) => `${installDir}\\bin\\${program}`),
    `${installDir}\\user-path.exe`,
    `${installDir}\\licences.txt`,
    `${installDir}\\uninstall.exe`,
  ].map(linuxPath);
  const withWindow = programs.includes('mireloui.exe');
  const originalPath = longPath();
  await succeeds('setting PATH', wine('reg', 'add', 'HKCU\\Environment', '/v', 'Path', '/t', 'REG_EXPAND_SZ', '/d', originalPath, '/f'));

  await succeeds('the silent install', wine(setupExe, '/S'));
  await programsEnded();
  for (const file of installedFiles) assert.ok(existsSync(file), `${file} was not installed`);
  // The libraries linked into the programs ask for their notices to travel with them.
  const licences = readFileSync(linuxPath(`${installDir}\\licences.txt`), 'utf8');
  for (const library of ['curl', 're2', 'fmtlib', 'libz-mingw-w64-dev', 'mingw-w64-x86-64-dev']) {
    assert.match(licences, new RegExp(`===== ${library}: `), `licences.txt lacks ${library}`);
  }
  assert.equal(existsSync(shortcut), withWindow, `the Start-menu entry ${withWindow ? 'is missing' : 'was made'}`);
  assert.equal(await userPath(), `${originalPath};${installDir}\\bin`);
  assert.ok(await keyExists(uninstallKey), 'no uninstall entry');

  const mirelo = `${installDir}\\bin\\mirelo.exe`;
  assert.equal(await succeeds('mirelo --version', wine(mirelo, '--version')), `mirelo ${version}\r\n`);
  const routerEnv = { ...process.env, MIRELO_ROUTER: url, MIRELO_LOGIN: 'admin', MIRELO_PASSWORD: password, NO_COLOR: '1' };
  const check = await succeeds('mirelo check', run(wineRun, [winePrefix, mirelo, 'check'], routerEnv));
  assert.match(check, /^\S.*\t\d+\.\d+\.\d+\r\n$/);

  // The user's data: the window's browser profile, the saved routers and the cookie cache.
  const userData = [
    `${localAppData}\\mireloui\\profile\\Cookies`,
    `${appData}\\mireloui\\routers.json`,
    `${profile}\\.mirelo\\folder.key`,
  ].map(linuxPath);
  for (const file of userData) {
    mkdirSync(dirname(file), { recursive: true });
    writeFileSync(file, 'kept');
  }

  await succeeds('the silent uninstall', wine(`${installDir}\\uninstall.exe`, '/S'));
  await programsEnded();
  assert.ok(!existsSync(linuxPath(installDir)), `${installDir} is still there`);
  assert.ok(!existsSync(shortcut), 'the Start-menu entry is still there');
  assert.equal(await userPath(), originalPath);
  assert.ok(!(await keyExists(uninstallKey)), 'the uninstall entry is still there');
  for (const file of userData) assert.equal(readFileSync(file, 'utf8'), 'kept', `${file} was touched`);
  console.log(`mireloui-${version}-setup.exe under Wine: installed, ran, uninstalled`);
} finally {
  sim.kill();
  await run(wineServer, ['--kill'], { ...process.env, WINEPREFIX: winePrefix });
  rmSync(winePrefix, { recursive: true, force: true });
}
