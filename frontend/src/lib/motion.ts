import { watchVisibility } from './visibility';

/** How long the endless motions go on after the last pointer or key input. */
export const SETTLE_AFTER_MS = 10_000;

/** Set on an element whose presence keeps the motions going without input: a job's progress screen. */
export const KEEPS_MOVING_ATTRIBUTE = 'data-keeps-moving';

const INPUT_EVENTS = ['pointermove', 'pointerdown', 'keydown', 'wheel', 'touchstart'];

export interface SettleOptions {
  settleAfterMs?: number;
  /** Where the page lives; its changes are watched for screens that keep the motions going. */
  root?: HTMLElement;
  /** The page's motions; tests hand in their own, as not every engine under test has any. */
  motions?: () => Animation[];
}

/**
 * The frame an endless motion settles on: halfway through an iteration, or at the end of the first
 * one for motions that run back and forth. The look pictures freeze motions at the same frame, so
 * the settled page looks as they do.
 */
export function stillFrameTime(timing: EffectTiming): number {
  const duration = typeof timing.duration === 'number' ? timing.duration : 0;
  const peak = timing.direction?.startsWith('alternate') ? 1 : 0.5;
  return (timing.delay ?? 0) + peak * duration;
}

function isEndless(motion: Animation): boolean {
  return motion.effect?.getTiming().iterations === Infinity;
}

function insideInert(motion: Animation): boolean {
  const target = (motion.effect as KeyframeEffect | null)?.target;
  return target?.closest('[inert]') != null;
}

/**
 * Plays the page's endless motions only while somebody is there: while the window is seen and
 * focused, and input came within `settleAfterMs` (the page's appearing and the end of a screen that
 * keeps them going count as input) or such a screen is shown. Otherwise they settle on their still
 * frame, and input or focus starts them again at once. Motions behind a modal dialog (an inert part of the page) settle too,
 * so the dialog's blur of them is worked out once. Motions that end are left alone.
 * Returns a function that stops watching.
 */
export function settleWhenAlone({
  settleAfterMs = SETTLE_AFTER_MS,
  root = document.documentElement,
  motions = () => document.getAnimations(),
}: SettleOptions = {}): () => void {
  const settled = new WeakSet<Animation>();
  let lastInput = performance.now();
  let present = true;
  let focused = document.hasFocus();
  let visible = true;
  let held = root.querySelector(`[${KEEPS_MOVING_ATTRIBUTE}]`) !== null;
  let moving = true;
  let timer: ReturnType<typeof setTimeout> | undefined;

  const settle = (motion: Animation) => {
    const still = stillFrameTime(motion.effect!.getTiming());
    settled.add(motion);
    motion.pause();
    motion.currentTime = still;
    // A motion paused before it has started keeps its start on the compositor, whatever its time says.
    void motion.ready.then(() => {
      if (settled.has(motion)) motion.currentTime = still;
    });
  };

  const apply = () => {
    for (const motion of motions().filter(isEndless)) {
      const plays = moving && !insideInert(motion);
      if (plays && settled.has(motion)) {
        settled.delete(motion);
        motion.play();
      } else if (!plays && !settled.has(motion)) {
        settle(motion);
      }
    }
  };

  const update = () => {
    const next = visible && focused && (present || held);
    if (next === moving) return;
    moving = next;
    apply();
  };

  const watchQuiet = () => {
    const quietFor = performance.now() - lastInput;
    if (quietFor < settleAfterMs) {
      timer = setTimeout(watchQuiet, settleAfterMs - quietFor);
      return;
    }
    timer = undefined;
    present = false;
    update();
  };

  const markPresence = () => {
    lastInput = performance.now();
    present = true;
    timer ??= setTimeout(watchQuiet, settleAfterMs);
  };

  const onInput = () => {
    markPresence();
    // An unfocused window can still get pointer input; that is presence too.
    if (!focused) focused = document.hasFocus();
    update();
  };

  // Focus and blur do not bubble: a listener on the window hears the window's own only.
  const onFocusChange = (event: FocusEvent) => {
    focused = event.type === 'focus';
    if (focused) onInput();
    else update();
  };

  // New screens may bring new motions: they settle at once while nobody is there.
  const onChange = (records: MutationRecord[]) => {
    const wasHeld = held;
    held = root.querySelector(`[${KEEPS_MOVING_ATTRIBUTE}]`) !== null;
    // The screen after a job's is news too: it is seen moving for a while.
    if (wasHeld && !held) markPresence();
    const inertChanged = records.some((record) => record.attributeName === 'inert');
    update();
    if (!moving || inertChanged) apply();
  };
  const onMotionStart = () => {
    if (!moving) apply();
  };

  const observer = new MutationObserver(onChange);
  observer.observe(root, {
    childList: true,
    subtree: true,
    attributes: true,
    attributeFilter: ['inert', KEEPS_MOVING_ATTRIBUTE],
  });
  for (const name of INPUT_EVENTS) window.addEventListener(name, onInput, { capture: true, passive: true });
  window.addEventListener('focus', onFocusChange);
  window.addEventListener('blur', onFocusChange);
  document.addEventListener('animationstart', onMotionStart, true);
  // Called at once too, which settles the motions of a page that starts unseen or unfocused.
  const stopWatchingVisibility = watchVisibility((seen) => {
    visible = seen;
    update();
  });
  timer = setTimeout(watchQuiet, settleAfterMs);

  return () => {
    observer.disconnect();
    for (const name of INPUT_EVENTS) window.removeEventListener(name, onInput, { capture: true });
    window.removeEventListener('focus', onFocusChange);
    window.removeEventListener('blur', onFocusChange);
    document.removeEventListener('animationstart', onMotionStart, true);
    stopWatchingVisibility();
    clearTimeout(timer);
  };
}
