// Small helpers for finding and using the page's controls by what a user sees.

import { fireEvent, screen } from '@testing-library/svelte';

export function button(name: string | RegExp): HTMLButtonElement {
  return screen.getByRole('button', { name }) as HTMLButtonElement;
}

export async function click(name: string | RegExp) {
  await fireEvent.click(button(name));
}

/** A form control by its label; the label's decorative icon does not count. */
export function field(label: string): HTMLInputElement {
  const found = [...document.querySelectorAll('label')].filter((element) => labelTextOf(element) === label);
  if (found.length !== 1) throw new Error(`expected one label "${label}", found ${found.length}`);
  const control = found[0].control;
  if (!control) throw new Error(`label "${label}" labels no control`);
  return control as HTMLInputElement;
}

function labelTextOf(element: Element): string {
  const copy = element.cloneNode(true) as Element;
  copy.querySelectorAll('[aria-hidden="true"]').forEach((icon) => icon.remove());
  return copy.textContent?.trim() ?? '';
}

export async function type(label: string, value: string) {
  await fireEvent.input(field(label), { target: { value } });
}

/** A heading; level 2 is a screen's own heading, 3 the title of one of its sections. */
export function heading(name: string | RegExp, level = 2) {
  return screen.queryByRole('heading', { name, level });
}

export function dialog() {
  return screen.queryByRole('dialog');
}
