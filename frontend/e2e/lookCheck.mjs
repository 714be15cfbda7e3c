// How the look journeys judge a screen: its own geometry (nothing cut, nothing overlapping) and its
// picture against a reference, compared so that another Chromium build's text rendering passes.

import { PNG } from 'pngjs';

// A pixel matches when its colour lies within the colours of the other picture's pixels at most one
// pixel away, give or take this much per channel: glyph edges drawn a little differently (another
// anti-aliasing, a sub-pixel shift) match, while a box moved, cut or gone does not.
const CHANNEL_TOLERANCE = 8;
const REACH = 1;

/** Whether pixel `i` of `picture` lies within the colours around the same place in `other`. */
function withinNeighbours(picture, other, x, y) {
  const { width, height } = other;
  const at = (y * width + x) * 4;
  for (let channel = 0; channel < 3; channel++) {
    let low = 255;
    let high = 0;
    for (let dy = -REACH; dy <= REACH; dy++) {
      const row = y + dy;
      if (row < 0 || row >= height) continue;
      for (let dx = -REACH; dx <= REACH; dx++) {
        const column = x + dx;
        if (column < 0 || column >= width) continue;
        const value = other.data[(row * width + column) * 4 + channel];
        low = Math.min(low, value);
        high = Math.max(high, value);
      }
    }
    const value = picture.data[at + channel];
    if (value < low - CHANNEL_TOLERANCE || value > high + CHANNEL_TOLERANCE) return false;
  }
  return true;
}

/**
 * Counts the pixels that differ either way (a pixel of each picture must be found around the same
 * place in the other), and draws them red on a grey copy.
 */
export function comparePictures(actual, reference) {
  const map = new PNG({ width: actual.width, height: actual.height });
  let differing = 0;
  for (let y = 0; y < actual.height; y++) {
    for (let x = 0; x < actual.width; x++) {
      const i = (y * actual.width + x) * 4;
      const off = !withinNeighbours(actual, reference, x, y) || !withinNeighbours(reference, actual, x, y);
      const grey = (actual.data[i] + actual.data[i + 1] + actual.data[i + 2]) / 12 + 160;
      map.data.set(off ? [255, 0, 0, 255] : [grey, grey, grey, 255], i);
      if (off) differing++;
    }
  }
  return { differing, map };
}

/**
 * In the page: what is cut or overlaps. A box that clips its content sideways (and does not end it
 * with "…" on purpose) must hold it; the boxes laid out side by side or one under another in one
 * parent must not cover each other; nothing may reach past the window's sides.
 */
export function layoutFaults() {
  const shown = (element) => {
    const style = getComputedStyle(element);
    return style.display !== 'none' && style.visibility === 'visible' && element.getClientRects().length > 0;
  };
  const name = (element) => {
    const classes = typeof element.className === 'string' ? element.className.trim().split(/\s+/).filter(Boolean) : [];
    const text = (element.textContent ?? '').replace(/\s+/g, ' ').trim().slice(0, 40);
    return `${element.tagName.toLowerCase()}${classes.map((c) => `.${c}`).join('')} "${text}"`;
  };
  const inFlow = (element) => {
    const style = getComputedStyle(element);
    return ['static', 'relative'].includes(style.position) && !style.display.startsWith('inline') && style.display !== 'contents';
  };
  const faults = [];
  for (const element of document.querySelectorAll('body *')) {
    if (!shown(element)) continue;
    const style = getComputedStyle(element);
    const clips = ['hidden', 'clip'].includes(style.overflowX);
    // A box of a pixel or less is hidden on purpose (a label for screen readers only).
    const hidden = element.clientWidth <= 1 || element.clientHeight <= 1;
    if (clips && !hidden && style.textOverflow !== 'ellipsis' && element.scrollWidth > element.clientWidth + 1) {
      faults.push(`${name(element)} cuts its content: ${element.scrollWidth} px in ${element.clientWidth} px`);
    }
    const box = element.getBoundingClientRect();
    if (box.width > 0 && (box.left < -0.5 || box.right > innerWidth + 0.5) && inFlow(element)) {
      faults.push(`${name(element)} reaches past the window: ${Math.round(box.left)} to ${Math.round(box.right)} px`);
    }
    const children = [...element.children].filter((child) => shown(child) && inFlow(child));
    for (let a = 0; a < children.length; a++) {
      for (let b = a + 1; b < children.length; b++) {
        const [one, two] = [children[a].getBoundingClientRect(), children[b].getBoundingClientRect()];
        const across = Math.min(one.right, two.right) - Math.max(one.left, two.left);
        const down = Math.min(one.bottom, two.bottom) - Math.max(one.top, two.top);
        if (across > 1 && down > 1) faults.push(`${name(children[a])} and ${name(children[b])} overlap`);
      }
    }
  }
  return faults;
}
