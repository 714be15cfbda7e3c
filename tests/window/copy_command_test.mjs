// The command-line screen in the real window: a copied command reaches the desktop's clipboard,
// where a paste with the keyboard into a field of the page finds it.
//
//   node copy_command_test.mjs --program PATH --screenshot FILE
//
// Run it under `xvfb-run -a dbus-run-session`.

import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, test } from "node:test";
import assert from "node:assert/strict";
import { pageActions } from "./page_actions.mjs";
import {
  openProgram,
  readOptions,
  stopChildren,
  whenPageDrawn,
} from "./webdriver.mjs";

const options = readOptions(process.argv.slice(2), ["program", "screenshot"]);
const home = mkdtempSync(join(tmpdir(), "mireloui-copy-command-"));
let program;

after(async () => {
  await program?.close();
  stopChildren();
  rmSync(home, { recursive: true, force: true });
});

test("a command copied on the command-line screen can be pasted", async () => {
  program = await openProgram(options.program, { HOME: home });
  await whenPageDrawn(program.runAsync);
  const page = pageActions(program);

  await page.press("CLI версию");
  await page.seeHeading("Командная строка");
  const command = await page.textContaining(".command__text", " check");
  await page.press("📋 Копировать");
  await page.textContaining('[role="status"]', "Команда скопирована");

  // A field to paste into: the router address of the connection dialog.
  await page.press("Назад");
  await page.press("Создать AWG соединение");
  const address =
    await program.run(`const field = [...document.querySelectorAll('label')].find((l) => l.textContent.includes('URL роутера')).control;
                                      field.value = ''; field.focus(); return field;`);
  const windowId = execFileSync("xdotool", [
    "search",
    "--onlyvisible",
    "--name",
    "^Mirelo GUI$",
  ])
    .toString()
    .split("\n")[0];
  execFileSync("xdotool", ["windowfocus", windowId]);
  await new Promise((done) => setTimeout(done, 300));
  execFileSync("xdotool", ["key", "ctrl+v"]);
  let pasted = "";
  for (let attempt = 0; attempt < 100 && pasted !== command; attempt++) {
    pasted = await program.run("return arguments[0].value;", [address]);
    await new Promise((done) => setTimeout(done, 100));
  }
  assert.equal(pasted, command);
});
