import { describe, expect, it } from 'vitest';
import { fieldRanges, NO_AWG_FIELDS_TEXT, summariseAwgFile } from './awgFile';
import type { AWGFileDescription } from './bridge';

const described = (part: Partial<AWGFileDescription>): AWGFileDescription => ({
  generation: null,
  fields: [],
  warnings: [],
  error: null,
  ...part,
});

describe('summariseAwgFile', () => {
  it.each([
    ['AWG 1.0', described({ generation: '1.0' }), { tone: 'info', text: 'AWG 1.0', warnings: [] }],
    [
      'AWG 2.0 with every kind of field',
      described({ generation: '2.0', fields: ['H1', 'H2', 'H3', 'H4', 'S3', 'S4', 'I1', 'I2', 'I3', 'I4', 'I5'] }),
      { tone: 'info', text: 'AWG 2.0: H1–H4, S3, S4, I1–I5', warnings: [] },
    ],
    [
      'AWG 2.0 with a warning',
      described({ generation: '2.0', fields: ['I1'], warnings: ['I1: tag "<c>" at position 1 is refused by some firmware'] }),
      { tone: 'info', text: 'AWG 2.0: I1', warnings: ['I1: tag "<c>" at position 1 is refused by some firmware'] },
    ],
    ['no AWG field', described({}), { tone: 'warning', text: NO_AWG_FIELDS_TEXT, warnings: [] }],
    [
      'a refused file',
      described({ error: 'unknown AWG field(s) in the file: Hpk' }),
      { tone: 'error', text: 'ошибка чтения conf файла: unknown AWG field(s) in the file: Hpk', warnings: [] },
    ],
  ])('%s', (_, description, summary) => {
    expect(summariseAwgFile(description)).toEqual(summary);
  });
});

describe('fieldRanges', () => {
  it.each([
    [[], ''],
    [['S3', 'S4'], 'S3, S4'],
    [['I1', 'I2', 'I3'], 'I1–I3'],
    [['I1', 'I3', 'I4', 'I5'], 'I1, I3–I5'],
    [['H2', 'S3', 'S4', 'I1', 'I2'], 'H2, S3, S4, I1, I2'],
    [['H3', 'H4', 'I5'], 'H3, H4, I5'],
  ])('%j reads %s', (fields, text) => {
    expect(fieldRanges(fields)).toBe(text);
  });
});
