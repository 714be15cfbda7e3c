// Texts of the route jobs over whole lists: previews, confirmations and the reports of add and sync.

import type { BudgetCost, GuardedRoute, JobReport, RoutePreview, SourcePreview, SyncPreview } from './bridge';
import { formatDuration } from './jobProgress.svelte';

export type RouteJobKind = 'add' | 'sync';

/** The forms' "Не больше N маршрутов": off, or at most maxRoutes routes. */
export interface RouteBudget {
  on: boolean;
  maxRoutes: number;
}

/** The budget as the route jobs take it: null when off. */
export function maxRoutesOf(budget: RouteBudget): number | null {
  return budget.on ? budget.maxRoutes : null;
}

/** The cost lines of a preview fitted into a budget. */
export function budgetLines(cost: BudgetCost): string[] {
  const share = (cost.extraShare * 100).toFixed(2).replace('.', ',');
  return [
    `Не больше ${cost.maxRoutes} маршрутов: ${cost.routesBefore} → ${cost.routesAfter}`,
    `Лишних адресов: ${cost.extraAddresses} (${share} % от адресов списков)`,
    ...cost.widest.map(({ route, extraAddresses }) => `${route} — +${extraAddresses}`),
  ];
}

/** A preview the user looks at before the job it previews. */
export type RoutePreviewOf = { kind: 'add'; result: RoutePreview } | { kind: 'sync'; result: SyncPreview };

/** A number with its noun in the right Russian form: 1 маршрут, 3 маршрута, 12 маршрутов. */
export function countOf(n: number, [one, few, many]: readonly [string, string, string]): string {
  const lastTwo = n % 100;
  const last = n % 10;
  if (lastTwo >= 11 && lastTwo <= 14) return `${n} ${many}`;
  if (last === 1) return `${n} ${one}`;
  if (last >= 2 && last <= 4) return `${n} ${few}`;
  return `${n} ${many}`;
}

export const ROUTES = ['маршрут', 'маршрута', 'маршрутов'] as const;

export const JOB_STEP_TEXTS: Record<RouteJobKind, string> = {
  add: 'Добавляем маршруты из списков...',
  sync: 'Синхронизируем маршруты со списками...',
};

export const PREVIEW_STEP_TEXT = 'Читаем списки и маршруты роутера...';

/** What a finished job tells the user: the outcome's screen and its text. */
export interface JobOutcome {
  view: 'success' | 'stopped' | 'error';
  message: string;
}

/** The lines that say what was applied and what was not. */
function appliedLines(kind: RouteJobKind, report: JobReport): string[] {
  const lines = [`Добавлено маршрутов: ${report.added} из ${report.added + report.notAdded}.`];
  if (kind === 'sync') lines.push(`Удалено маршрутов: ${report.deleted} из ${report.deleted + report.notDeleted}.`);
  const notApplied = report.notAdded + report.notDeleted;
  lines.push(notApplied > 0 ? `Не применено: ${countOf(notApplied, ROUTES)}.` : 'Применено всё.');
  if (report.guarded.length > 0)
    lines.push(`Не отправлено (перекрывают VPN-сервер или сети роутера): ${countOf(report.guarded.length, ROUTES)}.`);
  if (report.added + report.deleted > 0) {
    lines.push(
      report.saved ? 'Конфигурация роутера сохранена.' : 'Конфигурация роутера не сохранена: изменения действуют до его перезагрузки.',
    );
  }
  return lines;
}

function successText(kind: RouteJobKind, interfaceId: string, report: JobReport): string {
  if (report.added + report.deleted === 0) {
    return kind === 'add'
      ? `Новых маршрутов для интерфейса "${interfaceId}" нет: все маршруты из списков уже есть на роутере.`
      : `Маршруты интерфейса "${interfaceId}" уже совпадают со списками: менять нечего.`;
  }
  const heading =
    kind === 'add'
      ? `Маршруты успешно добавлены для интерфейса "${interfaceId}"!`
      : `Маршруты интерфейса "${interfaceId}" синхронизированы со списками!`;
  return [heading, ...appliedLines(kind, report)].join('\n');
}

/** The screen and text that end a job, from its report. */
export function jobOutcome(kind: RouteJobKind, interfaceId: string, report: JobReport): JobOutcome {
  // A job stopped before it sent anything (while it guarded or planned) carries the stop's text, which
  // says how far it got: it is still the stop the user asked for.
  if (report.stopped) {
    const heading = kind === 'add' ? 'Добавление маршрутов остановлено.' : 'Синхронизация маршрутов остановлена.';
    const detail = report.error === null ? [] : [report.error];
    return { view: 'stopped', message: [heading, ...detail, ...appliedLines(kind, report)].join('\n') };
  }
  if (report.error !== null) {
    return { view: 'error', message: [report.error, '', ...appliedLines(kind, report)].join('\n') };
  }
  return { view: 'success', message: successText(kind, interfaceId, report) };
}

/** The text of a confirmation before a sync deletes routes. */
export function syncDeletionQuestion(interfaceId: string, toDelete: number): string {
  return `Синхронизация удалит с интерфейса "${interfaceId}" все маршруты, которых нет в списках: ${countOf(toDelete, ROUTES)}.`;
}

/** "≈ 3 мин 05 с", or "неизвестно" while the router's pace has not been measured. */
export function estimateText(estimateMs: number | null): string {
  return estimateMs === null ? 'неизвестно' : `≈ ${formatDuration(estimateMs)}`;
}

/** A number a screen shows in a tile, with its label; a tone colours additions and deletions. */
export interface Figure {
  label: string;
  value: string;
  tone?: 'add' | 'delete';
}

/** What a preview screen shows above its sources, and whether its job can run. */
export interface PreviewSummary {
  heading: string;
  figures: Figure[];
  /** Routes before and after exact aggregation, when it was asked for. */
  aggregation: { before: number; after: number } | null;
  /** Why the job cannot or need not run; empty when it can. */
  hold: string;
}

// A job refuses lists it could not read; a sync also refuses lists without routes, which would have
// it delete every route they stand for.
const unread = (sources: SourcePreview[]) => sources.some((source) => source.error !== null);
const withoutRoutes = (sources: SourcePreview[]) => sources.some((source) => source.routeLines === 0);
const UNREAD_HOLD = 'есть списки, которые не удалось прочитать. Исправьте их или уберите из формы.';

/** A route the guard leaves out, and what it overlaps: "203.0.113.0/24 — адрес VPN-сервера 203.0.113.7/32". */
export function guardedLine({ route, covers, kind }: GuardedRoute): string {
  return `${route} — ${kind === 'vpnServer' ? 'адрес VPN-сервера' : 'сеть роутера'} ${covers}`;
}

/** The label of the routes the guard leaves out, wherever a screen counts them. */
export const GUARDED_LABEL = 'В обход туннеля';

/** A list's routes the guard leaves out; 0 from a program that does not count them. */
export const guardedRoutesOf = (source: SourcePreview) => source.guardedRoutes ?? 0;

/** The figures of one list: its route lines are those on the router, those left out and the new ones. */
export function sourceFigures(source: SourcePreview): Figure[] {
  const guarded = guardedRoutesOf(source);
  return [
    { label: 'Строк', value: String(source.lines) },
    { label: 'Маршрутов', value: String(source.routeLines) },
    { label: 'С ошибками', value: String(source.invalidLines) },
    { label: 'Уже на роутере', value: String(source.covered) },
    ...(guarded > 0 ? [{ label: GUARDED_LABEL, value: String(guarded) }] : []),
    { label: 'Новых', value: String(source.new) },
  ];
}

/** The preview's summary; `includeGuarded` is its "Всё равно отправить", which sends the left-out routes too. */
export function previewSummary(preview: RoutePreviewOf, aggregate: boolean, includeGuarded = false): PreviewSummary {
  const guardedCount = preview.result.guarded.length;
  const guardedSent = includeGuarded ? guardedCount : 0;
  const guardedFigures: Figure[] = guardedCount > 0 ? [{ label: GUARDED_LABEL, value: String(guardedCount) }] : [];
  const timing: Figure[] = [
    { label: 'Пакетов команд', value: String(preview.result.batches) },
    { label: 'Время', value: estimateText(preview.result.estimateMs) },
  ];
  if (preview.kind === 'add') {
    const { newRoutes, newBeforeAggregation, sources } = preview.result;
    let hold = '';
    if (unread(sources)) hold = `Добавление недоступно: ${UNREAD_HOLD}`;
    else if (newRoutes + guardedSent === 0) {
      hold =
        preview.result.guarded.length > 0
          ? 'Все новые маршруты перекрывают VPN-сервер или сети роутера: отправлять нечего.'
          : 'Все маршруты из списков уже есть на роутере: добавлять нечего.';
    }
    return {
      heading: 'Предпросмотр добавления',
      figures: [{ label: 'Новых маршрутов', value: String(newRoutes), tone: 'add' }, ...guardedFigures, ...timing],
      aggregation: aggregate ? { before: newBeforeAggregation, after: newRoutes } : null,
      hold,
    };
  }
  const { toAdd, toDelete, unchanged, listed, listedBeforeAggregation, sources } = preview.result;
  let hold = '';
  if (unread(sources)) {
    hold = `Синхронизация недоступна: ${UNREAD_HOLD}`;
  } else if (withoutRoutes(sources)) {
    hold = 'Синхронизация недоступна: в одном из списков нет ни одного маршрута. Исправьте его или уберите из формы.';
  } else if (toAdd + toDelete + guardedSent === 0) {
    hold = 'Маршруты интерфейса уже совпадают со списками: менять нечего.';
  }
  return {
    heading: 'Предпросмотр синхронизации',
    figures: [
      { label: 'Добавить', value: String(toAdd), tone: 'add' },
      { label: 'Удалить', value: String(toDelete), tone: 'delete' },
      { label: 'Без изменений', value: String(unchanged) },
      ...guardedFigures,
      ...timing,
    ],
    aggregation: aggregate ? { before: listedBeforeAggregation, after: listed } : null,
    hold,
  };
}

/** The invalid lines a preview lists, and how many more there are. */
export function invalidLinesShown(source: SourcePreview): { lines: string[]; more: number } {
  return { lines: source.shownInvalidLines, more: Math.max(0, source.invalidLines - source.shownInvalidLines.length) };
}
