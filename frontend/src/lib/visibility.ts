/** The event the desktop shell sends to the page when its window is minimised or hidden, and shown again. */
export const WINDOW_VISIBILITY_EVENT = 'mireloui:window-visibility';

export interface WindowVisibility {
  visible: boolean;
}

/**
 * Lets the page's endless motions rest while nobody can see them: the root element carries
 * "is-resting" while the engine reports the document hidden, or while the shell says its window
 * is. Engines do not report every minimised window, hence both.
 */
export function restWhileHidden(root: HTMLElement = document.documentElement): void {
  let windowHidden = false;
  const update = () => root.classList.toggle('is-resting', windowHidden || document.visibilityState === 'hidden');
  document.addEventListener('visibilitychange', update);
  window.addEventListener(WINDOW_VISIBILITY_EVENT, (event) => {
    windowHidden = !(event as CustomEvent<WindowVisibility>).detail.visible;
    update();
  });
  update();
}
