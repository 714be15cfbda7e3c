import { describe, expect, it } from 'vitest';
import type { GuardedRoute, JobReport, SourcePreview } from './bridge';
import {
  budgetLines,
  countOf,
  GUARDED_LABEL,
  guardedLine,
  invalidLinesShown,
  jobOutcome,
  previewSummary,
  ROUTES,
  sourceFigures,
  type Figure,
  type RoutePreviewOf,
} from './routeJobs';

const REPORT: JobReport = { added: 0, deleted: 0, notAdded: 0, notDeleted: 0, stopped: false, saved: false, guarded: [], error: null };
const SOURCE: SourcePreview = {
  source: '/lists/a.bat',
  lines: 30,
  routeLines: 3,
  invalidLines: 27,
  shownInvalidLines: Array.from({ length: 20 }, (_, n) => `bad ${n}`),
  covered: 1,
  guardedRoutes: 0,
  new: 2,
  error: null,
};

describe('countOf', () => {
  it.each([
    [1, '1 маршрут'],
    [3, '3 маршрута'],
    [5, '5 маршрутов'],
    [11, '11 маршрутов'],
    [12, '12 маршрутов'],
    [21, '21 маршрут'],
    [104, '104 маршрута'],
    [112, '112 маршрутов'],
  ])('%d', (n, text) => {
    expect(countOf(n, ROUTES)).toBe(text);
  });
});

describe('jobOutcome', () => {
  it.each([
    [
      'an add that sent everything',
      'add',
      { ...REPORT, added: 120, saved: true },
      'success',
      'Маршруты успешно добавлены для интерфейса "Wireguard0"!\nДобавлено маршрутов: 120 из 120.\nПрименено всё.\nКонфигурация роутера сохранена.',
    ],
    [
      'an add with nothing new',
      'add',
      REPORT,
      'success',
      'Новых маршрутов для интерфейса "Wireguard0" нет: все маршруты из списков уже есть на роутере.',
    ],
    [
      'a stopped sync',
      'sync',
      { ...REPORT, added: 50, notAdded: 70, notDeleted: 12, stopped: true, saved: true },
      'stopped',
      'Синхронизация маршрутов остановлена.\nДобавлено маршрутов: 50 из 120.\nУдалено маршрутов: 0 из 12.\nНе применено: 82 маршрута.\nКонфигурация роутера сохранена.',
    ],
    [
      'an add stopped while it planned',
      'add',
      { ...REPORT, notAdded: 120, stopped: true, error: 'the operation was stopped (4970 of 409637 networks planned)' },
      'stopped',
      'Добавление маршрутов остановлено.\nthe operation was stopped (4970 of 409637 networks planned)\nДобавлено маршрутов: 0 из 120.\nНе применено: 120 маршрутов.',
    ],
    [
      'a failed add that applied a part, unsaved',
      'add',
      { ...REPORT, added: 50, notAdded: 1, error: 'router does not answer' },
      'error',
      'router does not answer\n\nДобавлено маршрутов: 50 из 51.\nНе применено: 1 маршрут.\nКонфигурация роутера не сохранена: изменения действуют до его перезагрузки.',
    ],
  ] as const)('%s', (_case, kind, report, view, message) => {
    expect(jobOutcome(kind, 'Wireguard0', report)).toEqual({ view, message });
  });
});

const GUARDED: GuardedRoute = { route: '192.168.1.0/25', covers: '192.168.1.0/24', kind: 'routerNetwork' };

describe('budgetLines', () => {
  it('says the routes before and after, the addresses added and their share, then the widest widenings', () => {
    const cost = {
      maxRoutes: 2,
      routesBefore: 3,
      routesAfter: 2,
      listedAddresses: 768,
      extraAddresses: 512,
      extraShare: 512 / 768,
      widest: [{ route: '8.8.0.0/22', extraAddresses: 512 }],
    };
    expect(budgetLines(cost)).toEqual([
      'Не больше 2 маршрутов: 3 → 2',
      'Лишних адресов: 512 (66,67 % от адресов списков)',
      '8.8.0.0/22 — +512',
    ]);
  });
});

describe('previewSummary', () => {
  it('lets an add of left-out routes run once the user sends them all the same', () => {
    const result = {
      sources: [SOURCE],
      newBeforeAggregation: 0,
      newRoutes: 0,
      guarded: [GUARDED],
      budget: null,
      batches: 0,
      estimateMs: null,
    };
    expect(previewSummary({ kind: 'add', result }, false, true).hold).toBe('');
    expect(guardedLine(GUARDED)).toBe('192.168.1.0/25 — сеть роутера 192.168.1.0/24');
    expect(guardedLine({ ...GUARDED, kind: 'vpnServer' })).toBe('192.168.1.0/25 — адрес VPN-сервера 192.168.1.0/24');
  });

  it('an add: new routes, batches, estimate, and the aggregation asked for', () => {
    const summary = previewSummary(
      {
        kind: 'add',
        result: { sources: [SOURCE], newBeforeAggregation: 260, newRoutes: 130, guarded: [], budget: null, batches: 3, estimateMs: 65_000 },
      },
      true,
    );
    expect(summary.figures.map((figure) => `${figure.label}: ${figure.value}`)).toEqual([
      'Новых маршрутов: 130',
      'Пакетов команд: 3',
      'Время: ≈ 1 мин 05 с',
    ]);
    expect(summary.aggregation).toEqual({ before: 260, after: 130 });
    expect(summary.hold).toBe('');
  });

  const sync = (sources: SourcePreview[], toAdd: number, toDelete: number) =>
    previewSummary(
      {
        kind: 'sync',
        result: {
          sources,
          listedBeforeAggregation: 3,
          listed: 3,
          toAdd,
          toDelete,
          unchanged: 1,
          guarded: [],
          budget: null,
          batches: 1,
          estimateMs: null,
        },
      },
      false,
    );

  it.each([
    [
      'an add with nothing new',
      previewSummary(
        {
          kind: 'add',
          result: { sources: [SOURCE], newBeforeAggregation: 0, newRoutes: 0, guarded: [], budget: null, batches: 0, estimateMs: null },
        },
        false,
      ),
      /добавлять нечего/,
    ],
    [
      'an add with an unread list',
      previewSummary(
        {
          kind: 'add',
          result: {
            sources: [{ ...SOURCE, error: 'HTTP 404' }],
            newBeforeAggregation: 2,
            newRoutes: 2,
            guarded: [],
            budget: null,
            batches: 1,
            estimateMs: null,
          },
        },
        false,
      ),
      /Добавление недоступно/,
    ],
    ['a sync with an unread list', sync([SOURCE, { ...SOURCE, error: 'HTTP 404' }], 2, 1), /Синхронизация недоступна/],
    ['a sync with a list without routes', sync([{ ...SOURCE, routeLines: 0 }], 2, 1), /нет ни одного маршрута/],
    ['a sync with nothing to change', sync([SOURCE], 0, 0), /менять нечего/],
    [
      'an add whose new routes the guard all leaves out',
      previewSummary(
        {
          kind: 'add',
          result: {
            sources: [SOURCE],
            newBeforeAggregation: 0,
            newRoutes: 0,
            guarded: [GUARDED],
            budget: null,
            batches: 0,
            estimateMs: null,
          },
        },
        false,
      ),
      /перекрывают VPN-сервер или сети роутера: отправлять нечего/,
    ],
  ])('holds back %s', (_case, summary, hold) => {
    expect(summary.hold).toMatch(hold);
  });

  it('a sync counts what it adds, deletes and leaves, without a known pace', () => {
    const summary = sync([SOURCE], 2, 1);
    expect(summary.figures.map((figure) => figure.value)).toEqual(['2', '1', '1', '1', 'неизвестно']);
    expect(summary.aggregation).toBeNull();
  });
});

describe('the figures of a preview', () => {
  /** A figure's number, 0 when the screen does not show it. */
  const figureOf = (figures: Figure[], label: string) => Number(figures.find((figure) => figure.label === label)?.value ?? 0);
  const sumOf = (sources: SourcePreview[], label: string) =>
    sources.reduce((sum, source) => sum + figureOf(sourceFigures(source), label), 0);

  // Two lists that share no route: one with routes over the tunnel's server, one from a program that
  // does not count them per list (no guardedRoutes).
  const LISTS: SourcePreview[] = [
    { ...SOURCE, routeLines: 10, covered: 3, guardedRoutes: 2, new: 5 },
    { ...SOURCE, source: 'https://lists.example/b.bat', routeLines: 4, covered: 1, new: 3 },
  ];
  const guarded = [GUARDED, { ...GUARDED, route: '192.168.1.128/25' }];
  const common = { sources: LISTS, guarded, budget: null, batches: 1, estimateMs: null };
  const addOf = (left: GuardedRoute[]): RoutePreviewOf => ({
    kind: 'add',
    result: { ...common, guarded: left, newBeforeAggregation: 8, newRoutes: 8 },
  });
  const previews: [string, RoutePreviewOf, string][] = [
    ['an add', addOf(guarded), 'Новых маршрутов'],
    [
      'a sync',
      { kind: 'sync', result: { ...common, listedBeforeAggregation: 12, listed: 12, toAdd: 8, toDelete: 0, unchanged: 4 } },
      'Добавить',
    ],
  ];

  it.each(previews)('%s: every list card adds up to its routes, and the cards to the totals', (_case, preview, newLabel) => {
    for (const source of LISTS) {
      const figures = sourceFigures(source);
      expect(figureOf(figures, 'Уже на роутере') + figureOf(figures, GUARDED_LABEL) + figureOf(figures, 'Новых')).toBe(
        figureOf(figures, 'Маршрутов'),
      );
    }
    const totals = previewSummary(preview, false).figures;
    expect(figureOf(totals, newLabel)).toBe(sumOf(LISTS, 'Новых'));
    expect(figureOf(totals, GUARDED_LABEL)).toBe(sumOf(LISTS, GUARDED_LABEL));
  });

  it('shows no figure for left-out routes where there are none', () => {
    expect(sourceFigures(LISTS[1]).map((figure) => figure.label)).not.toContain(GUARDED_LABEL);
    expect(previewSummary(addOf([]), false).figures.map((figure) => figure.label)).not.toContain(GUARDED_LABEL);
  });
});

describe('invalidLinesShown', () => {
  it('shows the first invalid lines and counts the rest', () => {
    expect(invalidLinesShown(SOURCE)).toEqual({ lines: SOURCE.shownInvalidLines, more: 7 });
  });
});
