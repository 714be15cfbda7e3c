// Small text rules shared by the page's screens.

const ROUTER_MODE_MARKER = 'router is not in router mode';

export const ROUTER_MODE_TEXT =
  'Роутер не находится в режиме "Роутер". Поддерживается только режим "Роутер", а текущий режим: "Усилитель". Измените режим работы в настройках роутера или выберите другой роутер.';

export const UNKNOWN_ERROR_TEXT = 'Произошла неизвестная ошибка';

/** Turns any failure into the text the user sees. */
export function describeError(failure: unknown): string {
  let text: string;
  if (failure instanceof Error) text = failure.message;
  else if (typeof failure === 'string') text = failure;
  else return UNKNOWN_ERROR_TEXT;
  return text.includes(ROUTER_MODE_MARKER) ? ROUTER_MODE_TEXT : text;
}

// ESC [ digits-and-semicolons m: the backend's console colours.
const COLOUR_SEQUENCE = /\u001b\[[0-9;]*m/g;

export function stripColourSequences(text: string): string {
  return text.replace(COLOUR_SEQUENCE, '');
}

/** The part of a path after its last backslash or slash. */
export function fileNameOf(path: string): string {
  return path.slice(Math.max(path.lastIndexOf('\\'), path.lastIndexOf('/')) + 1);
}

/** Default connection name: the file's name with its first ".conf" removed. */
export function connectionNameFromPath(path: string): string {
  return fileNameOf(path).replace('.conf', '');
}

export function isBlank(text: string): boolean {
  return text.trim() === '';
}
