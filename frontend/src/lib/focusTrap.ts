// Keeps keyboard focus inside an open dialog and gives it back on close.

const FOCUSABLE =
  'button:not([disabled]), input:not([disabled]), select:not([disabled]), textarea:not([disabled]), a[href], [tabindex]:not([tabindex="-1"])';

function focusableIn(panel: HTMLElement): HTMLElement[] {
  return [...panel.querySelectorAll<HTMLElement>(FOCUSABLE)];
}

/** Svelte action; `initial` selects the element to focus first (else the first focusable one). */
export function trapFocus(panel: HTMLElement, initial?: string) {
  const previouslyFocused = document.activeElement instanceof HTMLElement ? document.activeElement : null;
  const first = (initial && panel.querySelector<HTMLElement>(initial)) || focusableIn(panel)[0] || panel;
  first.focus();

  function keepTabInside(event: KeyboardEvent) {
    if (event.key !== 'Tab') return;
    const items = focusableIn(panel);
    const edge = event.shiftKey ? items[0] : items[items.length - 1];
    if (items.length === 0 || document.activeElement === edge || !panel.contains(document.activeElement)) {
      event.preventDefault();
      (event.shiftKey ? items[items.length - 1] : items[0])?.focus();
    }
  }

  panel.addEventListener('keydown', keepTabInside);
  return {
    destroy() {
      panel.removeEventListener('keydown', keepTabInside);
      if (previouslyFocused?.isConnected) previouslyFocused.focus();
    },
  };
}
