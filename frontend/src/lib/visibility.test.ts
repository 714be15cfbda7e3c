import { afterEach, describe, expect, it } from 'vitest';
import { WINDOW_VISIBILITY_EVENT, restWhileHidden } from './visibility';

function setDocumentVisibility(state: DocumentVisibilityState) {
  Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => state });
  document.dispatchEvent(new Event('visibilitychange'));
}

const tellWindowVisible = (visible: boolean) => window.dispatchEvent(new CustomEvent(WINDOW_VISIBILITY_EVENT, { detail: { visible } }));

describe('restWhileHidden', () => {
  afterEach(() => setDocumentVisibility('visible'));

  it.each([
    { shell: true, engine: 'visible', resting: false },
    { shell: false, engine: 'visible', resting: true },
    { shell: true, engine: 'hidden', resting: true },
    { shell: false, engine: 'hidden', resting: true },
  ] as const)('window shown: $shell, document $engine: resting $resting', ({ shell, engine, resting }) => {
    const root = document.createElement('div');
    restWhileHidden(root);
    expect(root.classList.contains('is-resting')).toBe(false);
    tellWindowVisible(shell);
    setDocumentVisibility(engine);
    expect(root.classList.contains('is-resting')).toBe(resting);
  });

  it('resumes once the window is shown again', () => {
    const root = document.createElement('div');
    restWhileHidden(root);
    tellWindowVisible(false);
    tellWindowVisible(true);
    expect(root.classList.contains('is-resting')).toBe(false);
  });
});
