/** The event the desktop shell sends to the page when its window is minimised or hidden, and shown again. */
export const WINDOW_VISIBILITY_EVENT = 'mireloui:window-visibility';

export interface WindowVisibility {
  visible: boolean;
}

/**
 * Calls `onChange` with whether anybody can see the page: not while the engine reports the
 * document hidden, nor while the shell says its window is. Engines do not report every minimised
 * window, hence both. Calls it at once too with the present answer; returns a function that stops.
 */
export function watchVisibility(onChange: (visible: boolean) => void): () => void {
  let windowHidden = false;
  const update = () => onChange(!windowHidden && document.visibilityState !== 'hidden');
  const onWindowVisibility = (event: Event) => {
    windowHidden = !(event as CustomEvent<WindowVisibility>).detail.visible;
    update();
  };
  document.addEventListener('visibilitychange', update);
  window.addEventListener(WINDOW_VISIBILITY_EVENT, onWindowVisibility);
  update();
  return () => {
    document.removeEventListener('visibilitychange', update);
    window.removeEventListener(WINDOW_VISIBILITY_EVENT, onWindowVisibility);
  };
}

/**
 * Lets every motion of the page rest where it is while nobody can see it: the root element carries
 * "is-resting" meanwhile.
 */
export function restWhileHidden(root: HTMLElement = document.documentElement): void {
  watchVisibility((visible) => root.classList.toggle('is-resting', !visible));
}
