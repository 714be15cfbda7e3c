// What the AWG screen says about a picked configuration file.

import type { AWGFileDescription } from './bridge';

export type AwgFileTone = 'info' | 'warning' | 'error';

export interface AwgFileSummary {
  tone: AwgFileTone;
  text: string;
  /** The program's doubts about values it sends all the same, one line each. */
  warnings: string[];
}

export const NO_AWG_FIELDS_TEXT =
  'В файле нет параметров AWG (Jc, Jmin, Jmax, S1, S2, H1–H4): соединение будет импортировано, но его настройка не пройдёт';

/** Runs of three or more numbered fields of one letter shorten to a range: "I1, I2, I3" is "I1–I3". */
export function fieldRanges(fields: string[]): string {
  const shown: string[] = [];
  let start = 0;
  while (start < fields.length) {
    let end = start;
    while (end + 1 < fields.length && follows(fields[end], fields[end + 1])) end += 1;
    if (end - start >= 2) shown.push(`${fields[start]}–${fields[end]}`);
    else shown.push(...fields.slice(start, end + 1));
    start = end + 1;
  }
  return shown.join(', ');
}

function follows(field: string, next: string): boolean {
  const a = /^([A-Za-z]+)(\d+)$/.exec(field);
  const b = /^([A-Za-z]+)(\d+)$/.exec(next);
  return a !== null && b !== null && a[1] === b[1] && Number(b[2]) === Number(a[2]) + 1;
}

/** The line under the picked file: its generation and AWG 2.0 fields, the reason it is refused, or a note that it holds no AWG. */
export function summariseAwgFile(description: AWGFileDescription): AwgFileSummary {
  if (description.error) return { tone: 'error', text: `ошибка чтения conf файла: ${description.error}`, warnings: [] };
  const warnings = description.warnings ?? [];
  if (description.generation === '2.0') return { tone: 'info', text: `AWG 2.0: ${fieldRanges(description.fields)}`, warnings };
  if (description.generation === '1.0') return { tone: 'info', text: 'AWG 1.0', warnings };
  return { tone: 'warning', text: NO_AWG_FIELDS_TEXT, warnings };
}
