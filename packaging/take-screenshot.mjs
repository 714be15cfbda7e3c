// Takes the AppStream screenshot from the real window: the home screen, once its motions have ended.
//
//   xvfb-run -a -s "-screen 0 1024x900x24" dbus-run-session \
//     node packaging/take-screenshot.mjs --program build/default/bin/mireloui --output packaging/screenshots/main-window.png
//
// The picture is kept in the repository and published beside the project's home page, where the
// AppStream metadata points.

import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { pageActions } from '../tests/window/page_actions.mjs';
import { openProgram, readOptions, stopChildren } from '../tests/window/webdriver.mjs';

const options = readOptions(process.argv.slice(2), ['program', 'output']);
const home = mkdtempSync(join(tmpdir(), 'mireloui-screenshot-'));
const program = await openProgram(options.program, { HOME: home });
try {
  const page = pageActions(program);
  await page.seeHeading('Mirelo');
  await page.motionsEnded();
  writeFileSync(options.output, await program.screenshot());
} finally {
  await program.close();
  stopChildren();
  rmSync(home, { recursive: true, force: true });
}
