import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { KEEPS_MOVING_ATTRIBUTE, settleWhenAlone, stillFrameTime } from './motion';
import { WINDOW_VISIBILITY_EVENT } from './visibility';

const QUIET_MS = 1000;

/** A stand-in for one of the engine's motions: jsdom has none. */
function motion(target: Element, timing: EffectTiming = { iterations: Infinity, duration: 2000, delay: 0, direction: 'normal' }) {
  return {
    effect: { target, getTiming: () => timing },
    playState: 'running' as AnimationPlayState,
    currentTime: 123 as number | null,
    ready: Promise.resolve(),
    pause() {
      this.playState = 'paused';
    },
    play() {
      this.playState = 'running';
    },
  };
}
type FakeMotion = ReturnType<typeof motion>;

function page() {
  const root = document.createElement('div');
  const title = root.appendChild(document.createElement('h1'));
  document.body.append(root);
  const motions: FakeMotion[] = [motion(title)];
  const stop = settleWhenAlone({ settleAfterMs: QUIET_MS, root, motions: () => motions as unknown as Animation[] });
  stops.push(stop);
  return { root, title, motions };
}

const states = (motions: FakeMotion[]) => motions.map((m) => m.playState);
const setFocus = (focused: boolean) => window.dispatchEvent(new FocusEvent(focused ? 'focus' : 'blur'));
const press = () => window.dispatchEvent(new KeyboardEvent('keydown', { key: 'a' }));
const stops: (() => void)[] = [];

describe('stillFrameTime', () => {
  it.each([
    ['halfway through an iteration', { duration: 2000, delay: 0, direction: 'normal' }, 1000],
    ['at the end of the first run of one that goes back and forth', { duration: 2000, delay: 0, direction: 'alternate' }, 2000],
    ['after its delay', { duration: 2000, delay: 800, direction: 'normal' }, 1800],
  ] as const)('settles %s', (_case, timing, time) => {
    expect(stillFrameTime(timing)).toBe(time);
  });
});

describe('settleWhenAlone', () => {
  beforeEach(() => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'performance'] });
    vi.spyOn(document, 'hasFocus').mockReturnValue(true);
  });
  afterEach(() => {
    stops.splice(0).forEach((stop) => stop());
    document.body.replaceChildren();
    vi.useRealTimers();
    vi.restoreAllMocks();
  });

  it('plays after the page appears and after each input, and settles on the still frame once quiet', () => {
    const { motions } = page();
    vi.advanceTimersByTime(QUIET_MS - 1);
    expect(states(motions)).toEqual(['running']);
    vi.advanceTimersByTime(1);
    expect(states(motions)).toEqual(['paused']);
    expect(motions[0].currentTime).toBe(1000);

    press();
    expect(states(motions)).toEqual(['running']);
    vi.advanceTimersByTime(QUIET_MS / 2);
    window.dispatchEvent(new PointerEvent('pointermove'));
    vi.advanceTimersByTime(QUIET_MS - 1);
    expect(states(motions)).toEqual(['running']);
    vi.advanceTimersByTime(1);
    expect(states(motions)).toEqual(['paused']);
  });

  it('leaves motions that end alone', () => {
    const { title, motions } = page();
    motions.push(motion(title, { iterations: 1, duration: 500 }));
    vi.advanceTimersByTime(QUIET_MS);
    expect(states(motions)).toEqual(['paused', 'running']);
  });

  it('settles at once when the window loses focus, and plays again when it comes back', () => {
    const { motions } = page();
    setFocus(false);
    expect(states(motions)).toEqual(['paused']);
    setFocus(true);
    expect(states(motions)).toEqual(['running']);
  });

  it('settles in a window that starts without focus', () => {
    vi.mocked(document.hasFocus).mockReturnValue(false);
    expect(states(page().motions)).toEqual(['paused']);
  });

  it('settles while the window is hidden, even with input', () => {
    const { motions } = page();
    window.dispatchEvent(new CustomEvent(WINDOW_VISIBILITY_EVENT, { detail: { visible: false } }));
    press();
    expect(states(motions)).toEqual(['paused']);
    window.dispatchEvent(new CustomEvent(WINDOW_VISIBILITY_EVENT, { detail: { visible: true } }));
    expect(states(motions)).toEqual(['running']);
  });

  it('keeps playing while a screen that keeps them going is shown, but not without focus', async () => {
    const { root, motions } = page();
    const progress = root.appendChild(document.createElement('div'));
    progress.setAttribute(KEEPS_MOVING_ATTRIBUTE, '');
    await Promise.resolve(); // mutation records arrive as a microtask
    vi.advanceTimersByTime(QUIET_MS * 5);
    expect(states(motions)).toEqual(['running']);
    setFocus(false);
    expect(states(motions)).toEqual(['paused']);
    setFocus(true);
    progress.remove();
    await Promise.resolve();
    vi.advanceTimersByTime(QUIET_MS - 1);
    expect(states(motions)).toEqual(['running']);
    vi.advanceTimersByTime(1);
    expect(states(motions)).toEqual(['paused']);
  });

  it('settles motions behind an inert part of the page, and plays them once it is live again', async () => {
    const { root, title, motions } = page();
    const dialog = root.appendChild(document.createElement('div'));
    motions.push(motion(dialog));
    title.setAttribute('inert', '');
    await Promise.resolve();
    expect(states(motions)).toEqual(['paused', 'running']);
    title.removeAttribute('inert');
    await Promise.resolve();
    expect(states(motions)).toEqual(['running', 'running']);
  });

  it('settles the motions of a screen shown while nobody is there', async () => {
    const { root, motions } = page();
    vi.advanceTimersByTime(QUIET_MS);
    const result = root.appendChild(document.createElement('section'));
    motions.push(motion(result));
    await Promise.resolve();
    expect(states(motions)).toEqual(['paused', 'paused']);
    expect(motions[1].currentTime).toBe(1000);
  });
});
