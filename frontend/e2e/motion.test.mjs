// The web mode's page at rest: its endless motions play after the page appears and after input,
// settle on their still frame once nobody has touched the page for a while (shortened here with
// ?settle-ms=), and play again at the next input.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { startJourney } from './harness.mjs';

const SETTLE_MS = 1500;

/** In the page: each endless motion's play state, and whether it stands on its still frame. */
function endlessMotions() {
  return document
    .getAnimations()
    .filter((motion) => motion.effect.getTiming().iterations === Infinity)
    .map((motion) => {
      const timing = motion.effect.getTiming();
      const still = timing.delay + (timing.direction.startsWith('alternate') ? 1 : 0.5) * timing.duration;
      return { state: motion.playState, still: Math.abs(motion.currentTime - still) < 1 };
    });
}

let world;
before(async () => {
  world = await startJourney();
});
after(() => world?.stop());

test('the motions settle on their still frame when nobody is there, and play again at once on input', async () => {
  const { page, devserver } = world;
  await page.emulateMedia({ reducedMotion: 'no-preference' });
  await page.goto(`${devserver.pageUrl}?settle-ms=${SETTLE_MS}`);
  await page.getByRole('heading', { level: 1 }).waitFor();

  const appeared = await page.evaluate(endlessMotions);
  assert.ok(appeared.length > 0, 'the home screen has endless motions');
  assert.deepEqual(new Set(appeared.map((motion) => motion.state)), new Set(['running']));

  await page.waitForFunction(() =>
    document
      .getAnimations()
      .filter((motion) => motion.effect.getTiming().iterations === Infinity)
      .every((motion) => motion.playState === 'paused'),
  );
  const settled = await page.evaluate(endlessMotions);
  assert.ok(
    settled.every((motion) => motion.still),
    `settled motions off their still frame: ${JSON.stringify(settled)}`,
  );

  await page.mouse.move(40, 40);
  const woken = await page.evaluate(endlessMotions);
  assert.deepEqual(new Set(woken.map((motion) => motion.state)), new Set(['running']));
});
