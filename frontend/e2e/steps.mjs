// What a user does on the page, by visible texts and roles.

import assert from 'node:assert/strict';
import { SIM_LOGIN } from './harness.mjs';

export const button = (page, name) => page.getByRole('button', { name, exact: true });

export async function press(page, name) {
  await button(page, name).click();
}

/** Waits for a screen (or dialog) heading. */
export async function seeHeading(page, name, level = 2) {
  await page.getByRole('heading', { name, level }).waitFor();
}

/** The connection dialog's password field; its "Запомнить пароль" box is another label that says "пароль". */
export const passwordField = (page) => page.getByLabel(/Пароль$/);

/** Fills the connection dialog with the simulator's address (never the default router address) and connects. */
export async function connectTo(page, routerUrl, password) {
  await page.getByRole('dialog').waitFor();
  await page.getByLabel('URL роутера').fill(routerUrl);
  await page.getByLabel('Логин').fill(SIM_LOGIN);
  await passwordField(page).fill(password);
  await press(page, 'Подключиться');
}

/** Chooses a route-list file in the (answered) file dialog of a route form and waits for its row. */
export async function addRouteFile(page, devserver, path) {
  devserver.answerDialog(path);
  await press(page, 'Добавить файл');
  await page
    .getByRole('listitem')
    .filter({ hasText: path.split('/').pop() })
    .waitFor();
}

export async function statusLine(page, role) {
  const line = page.getByRole('dialog').getByRole(role);
  await line.waitFor();
  return textOf(line);
}

export async function dialogClosed(page) {
  await page.getByRole('dialog').waitFor({ state: 'detached' });
}

export async function textOf(locator) {
  return (await locator.textContent()).replace(/\s+/g, ' ').trim();
}

export function assertIncludes(text, part) {
  assert.ok(text.includes(part), `expected ${JSON.stringify(text)} to include ${JSON.stringify(part)}`);
}

/** A route of the simulator's state as "network/mask". */
export const routeKey = (route) => `${route.network ?? route.host}/${route.mask ?? '255.255.255.255'}`;

/** The routes of one interface in the simulator's state, sorted. */
export const routesOf = (routes, iface) =>
  routes
    .filter((route) => route.interface === iface)
    .map(routeKey)
    .sort();
