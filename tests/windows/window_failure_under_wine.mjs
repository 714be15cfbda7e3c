// mireloui.exe under Wine when it cannot open its window: with no browser for a window of its own and
// no program for web addresses, or with a browser named that is not there, it exits non-zero and
// its message box (written to a file through the MIRELOUI_FAILURE_BOX_FILE hook, as nobody presses
// OK here) says what its standard error says: the cause and what to install. The Wine prefix is
// this test's own, for it takes the web addresses' program away.
// Usage: node window_failure_under_wine.mjs WINE_RUN WINE_PREFIX MIRELOUI_EXE
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import assert from 'node:assert/strict';

import { run, windowsPath } from './wine_support.mjs';

const [wineRun, winePrefix, mireloui] = process.argv.slice(2);

const wine = (args) => run(wineRun, [winePrefix, ...args]);

// Wine's own prefix opens web addresses with its browser bridge; without it Windows has no program for them.
async function takeAwayTheWebAddressesProgram() {
  for (const scheme of ['http', 'https']) {
    await wine(['reg', 'delete', `HKLM\\Software\\Classes\\${scheme}`, '/f']);
    const left = await wine(['reg', 'query', `HKCR\\${scheme}\\shell\\open\\command`]);
    assert.notEqual(left.status, 0, `${scheme} still has a program: ${left.out}`);
  }
}

const folder = mkdtempSync(join(tmpdir(), 'mireloui-wine-failure-'));
try {
  await takeAwayTheWebAddressesProgram();
  const missingBrowser = windowsPath(join(folder, 'нет браузера.exe'));
  const cases = [
    {
      name: 'no browser and no program for web addresses',
      env: {},
      says: [
        'no Microsoft Edge or Google Chrome is installed',
        'Windows has no program for web addresses',
        'install Microsoft Edge or Google Chrome',
      ],
    },
    { name: 'a named browser that is not there', env: { MIRELOUI_BROWSER: missingBrowser }, says: [missingBrowser] },
  ];
  for (const [index, { name, env, says }] of cases.entries()) {
    const box = join(folder, `box-${index}.txt`);
    const environment = { ...process.env, MIRELOUI_FAILURE_BOX_FILE: windowsPath(box) };
    delete environment.MIRELOUI_BROWSER;
    const { status, err } = await run(wineRun, [winePrefix, mireloui], { ...environment, ...env });
    assert.equal(status, 1, `${name}: ${err}`);
    assert.ok(existsSync(box), `${name}: no message box: ${err}`);
    const text = readFileSync(box, 'utf8');
    const line = err.split(/\r?\n/).find((entry) => entry.startsWith('mireloui: cannot open the window: '));
    assert.equal(text, line, `${name}: the box and standard error differ`);
    for (const part of says) assert.ok(text.includes(part), `${name}: "${part}" missing from: ${text}`);
    assert.doesNotMatch(text, /session|ticket|path not found/i, `${name}: ${text}`);
  }
  console.log('mireloui.exe under Wine, when it cannot open its window: passed');
} finally {
  rmSync(folder, { recursive: true, force: true });
}
