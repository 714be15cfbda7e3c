// What a user does in the real window, by visible texts: find a button, a labelled field, a heading
// or a status line, and use them with real input through WebDriver.

import { execFileSync } from 'node:child_process';

// Guards each wait against a page that never gets there, so a broken run fails instead of hanging.
const WAIT_BOUND_MS = 90_000;

// In the page: an element's text as read aloud, i.e. without the icons hidden from screen readers.
const QUERIES = `
  const spoken = (element) => {
    const copy = element.cloneNode(true);
    copy.querySelectorAll('[aria-hidden="true"]').forEach((hidden) => hidden.remove());
    return copy.textContent.replace(/\\s+/g, ' ').trim();
  };
  const named = (selector, name) => [...document.querySelectorAll(selector)].find((e) => spoken(e) === name);
`;

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

async function poll(what, attempt) {
  const giveUpAt = Date.now() + WAIT_BOUND_MS;
  for (;;) {
    const found = await attempt();
    if (found) return found;
    if (Date.now() > giveUpAt) throw new Error(`gave up waiting for ${what}`);
    await sleep(100);
  }
}

export function pageActions(program) {
  const { run, click, clear, type } = program;
  const waitFor = (what, body, args = []) => poll(what, () => run(`${QUERIES} ${body}`, args));

  const button = (name) =>
    waitFor(`the button "${name}"`, 'const b = named("button", arguments[0]); return b && !b.disabled ? b : null;', [name]);
  const field = (name) => waitFor(`the field "${name}"`, 'return named("label", arguments[0])?.control ?? null;', [name]);

  return {
    press: async (name) => click(await button(name)),
    fill: async (name, text) => {
      const input = await field(name);
      await clear(input);
      await type(input, text);
    },
    valueOf: async (name) => run('return arguments[0].value;', [await field(name)]),
    seeHeading: (name) => waitFor(`the heading "${name}"`, 'return !!named("h1, h2, h3", arguments[0]);', [name]),
    // The first text of an element matching the selector that contains the part.
    textContaining: (selector, part) =>
      waitFor(
        `"${part}" in ${selector}`,
        'return [...document.querySelectorAll(arguments[0])].map(spoken).find((t) => t.includes(arguments[1])) ?? null;',
        [selector, part],
      ),
    // Waits until every motion that ends has ended (endless ones keep going), e.g. before a screenshot.
    motionsEnded: () =>
      waitFor(
        'the screen to stop moving',
        `return document.getAnimations().every(
           (motion) => motion.playState !== 'running' || motion.effect.getComputedTiming().endTime === Infinity);`,
      ),
    dialogGone: () => waitFor('the dialog to close', 'return !document.querySelector("[role=dialog]");'),
  };
}

// Answers the program's native open-file dialog as a user would: waits for the window with the
// title to be shown and take the focus, then types the path into its location field and confirms.
// Needs the display the program uses.
export async function chooseInFileDialog(title, path) {
  await poll(`the file dialog "${title}" to take the focus`, () => {
    try {
      const found = execFileSync('xdotool', ['search', '--onlyvisible', '--name', `^${title}$`], { stdio: 'pipe' });
      // A window that is not mapped yet refuses the focus (BadMatch): asked again on the next turn.
      execFileSync('xdotool', ['windowfocus', found.toString().trim().split('\n')[0]], { stdio: 'pipe' });
      return true;
    } catch {
      return false; // no such window shown yet
    }
  });
  await sleep(300);
  execFileSync('xdotool', ['key', 'ctrl+l']);
  await sleep(300);
  execFileSync('xdotool', ['type', '--delay', '20', path]);
  await sleep(300);
  execFileSync('xdotool', ['key', 'Return']);
}
