// The home screen in the real window when the desktop asks for reduced motion: every motion is
// dropped, and the title's letters must still be drawn.
//
//   node reduced_motion_test.mjs --program PATH --screenshot FILE
//
// Run it under `xvfb-run -a dbus-run-session`. The window is photographed from the display: that is
// what the user sees, and WebKitWebDriver's own screenshot waits for a new frame, which a page with
// nothing moving never draws.

import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, test } from 'node:test';
import assert from 'node:assert/strict';
import { configWithoutAnimations, openProgram, readOptions, stopChildren, whenPageDrawn } from './webdriver.mjs';

const options = readOptions(process.argv.slice(2), ['program', 'screenshot']);
const home = mkdtempSync(join(tmpdir(), 'mireloui-reduced-motion-'));
let program;

after(async () => {
  await program?.close();
  stopChildren();
  rmSync(home, { recursive: true, force: true });
});

// The pixels of an area of the window as it is on the display, as [red, green, blue] triples.
function windowPixels(windowId, { x, y, width, height }) {
  execFileSync('import', ['-window', windowId, options.screenshot]);
  const area = `${width}x${height}+${x}+${y}`;
  const raw = execFileSync('convert', [options.screenshot, '-crop', area, '-depth', '8', 'rgb:-']);
  return Array.from({ length: raw.length / 3 }, (_, i) => [raw[3 * i], raw[3 * i + 1], raw[3 * i + 2]]);
}

// The title's gradient runs from #1e3c72 to #3b82f6; the card behind it is nearly white.
const isTitleBlue = ([red, green, blue]) => blue - red > 60 && red < 120 && green < 170;

test('with reduced motion the home title still draws its letters', async () => {
  program = await openProgram(options.program, { HOME: home, XDG_CONFIG_HOME: configWithoutAnimations(home) });
  const { run, runAsync } = program;
  await whenPageDrawn(runAsync);
  assert.equal(await run(`return matchMedia('(prefers-reduced-motion: reduce)').matches`), true);

  const title = await run(`const { x, y, width, height } = document.querySelector('h1').getBoundingClientRect();
                           return { text: document.querySelector('h1').textContent, x, y, width, height };`);
  assert.equal(title.text, 'Mirelo');
  const windowId = execFileSync('xdotool', ['search', '--onlyvisible', '--name', '^Mirelo GUI$']).toString().split('\n')[0];
  const area = Object.fromEntries(['x', 'y', 'width', 'height'].map((key) => [key, Math.round(title[key])]));
  const letters = windowPixels(windowId, area).filter(isTitleBlue).length;
  // The six letters cover about a tenth of the title's box; an empty title leaves only the card.
  assert.ok(letters > (area.width * area.height) / 50, `only ${letters} pixels of the title are its blue`);

  await program.close();
});
