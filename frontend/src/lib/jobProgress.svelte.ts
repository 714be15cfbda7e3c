// What the progress screen knows about the running operation from the program's progress events:
// the step, the commands sent of all, and from these the time left. Without events it knows nothing,
// and the progress screen looks as it always did.

import type { ProgressEvent } from './bridge';

/** The progress screen's name of each step the program reports. */
export const STEP_TEXTS: Record<string, string> = {
  'sign-in': 'Вход в роутер',
  'fetch-routing-table': 'Читаем таблицу маршрутов',
  'fetch-static-routes': 'Читаем маршруты интерфейса',
  'fetch-route-list': 'Загружаем список маршрутов',
  'add-routes-from-file': 'Добавляем маршруты из файла',
  'add-routes-from-url': 'Добавляем маршруты по ссылке',
  'delete-routes': 'Удаляем маршруты',
  'add-listed-routes': 'Добавляем маршруты',
  'sync-routes': 'Синхронизируем маршруты',
  'fetch-interfaces': 'Читаем список интерфейсов',
  'bring-interface-up': 'Включаем интерфейс',
  'set-global-ip': 'Разрешаем выход в интернет через интерфейс',
  'configure-asc': 'Задаём параметры AWG',
  'import-interface': 'Импортируем конфигурацию',
  'wait-until-up': 'Ждём, пока соединение поднимется',
};

// Steps that send route commands: their `count` is the number of routes they send.
const SENDING_STEPS = new Set(['add-routes-from-file', 'add-routes-from-url', 'delete-routes', 'add-listed-routes', 'sync-routes']);

/** "1 ч 02 мин", "3 мин 05 с", "12 с". */
export function formatDuration(ms: number): string {
  const seconds = Math.max(0, Math.round(ms / 1000));
  const [h, m, s] = [Math.floor(seconds / 3600), Math.floor(seconds / 60) % 60, seconds % 60];
  const two = (n: number) => String(n).padStart(2, '0');
  if (h > 0) return `${h} ч ${two(m)} мин`;
  if (m > 0) return `${m} мин ${two(s)} с`;
  return `${s} с`;
}

/** The last part of a path or address, as a step names its source. */
function shortSource(source: string): string {
  const trimmed = source.replace(/[\\/]+$/, '');
  return trimmed.slice(Math.max(trimmed.lastIndexOf('\\'), trimmed.lastIndexOf('/')) + 1) || source;
}

export class JobProgress {
  /** Whether any event has arrived: without one the screen shows no numbers. */
  heard = $state(false);
  /** The innermost running step's text with its source, empty until the first step starts. */
  step = $state('');
  /** Commands sent and their total (the save included), of the batch run in progress. */
  sent = $state(0);
  total = $state(0);
  /** Routes the sending step sends, when one runs. */
  routes = $state(0);
  now = $state(0);

  private readonly startedAt: number;
  private sendingSince: number | null = null;
  // Texts of the steps started and not yet ended, innermost last (a sign-in can run inside a job).
  private readonly openSteps: string[] = [];
  private readonly clock: () => number;
  private readonly estimateMs: number | null;

  /** `estimateMs`: the preview's estimate of the whole job, shown until the first batch is measured. */
  constructor(clock: () => number = () => performance.now(), estimateMs: number | null = null) {
    this.clock = clock;
    this.startedAt = clock();
    this.now = this.startedAt;
    this.estimateMs = estimateMs;
  }

  get elapsedMs(): number {
    return this.now - this.startedAt;
  }

  /** How far the commands have got, 0 to 1; null while no count is known. */
  get fraction(): number | null {
    return this.total > 0 ? Math.min(1, this.sent / this.total) : null;
  }

  /** Routes sent so far, when a sending step runs (the save is no route). */
  get routesSent(): number {
    return Math.min(this.sent, this.routes);
  }

  /** Time left at the pace of the batches sent so far, else the preview's estimate less the time gone. */
  get remainingMs(): number | null {
    if (this.sendingSince !== null && this.sent > 0 && this.total > 0) {
      return ((this.now - this.sendingSince) / this.sent) * (this.total - this.sent);
    }
    if (this.estimateMs !== null) return Math.max(0, this.estimateMs - this.elapsedMs);
    return null;
  }

  tick() {
    this.now = this.clock();
  }

  apply(event: ProgressEvent) {
    this.tick();
    this.heard = true;
    if (event.event === 'step-started') {
      const text = STEP_TEXTS[event.step] ?? event.step;
      this.step = event.source ? `${text}: ${shortSource(event.source)}` : text;
      this.openSteps.push(this.step);
      if (SENDING_STEPS.has(event.step)) this.startCounting(event.count);
      // Commands all sent belong to a step gone by (activation: the settings sent, now the wait).
      else if (this.total > 0 && this.sent >= this.total) this.startCounting(0);
    } else if (event.event === 'step-ended') {
      this.openSteps.pop();
      this.step = this.openSteps.at(-1) ?? this.step;
    } else if (event.event === 'count' && event.kind === 'commands-sent') {
      this.sendingSince ??= this.now;
      this.sent = event.done;
      this.total = event.total;
    }
  }

  private startCounting(routes: number) {
    this.routes = routes;
    this.sent = 0;
    this.total = 0;
    this.sendingSince = routes > 0 ? this.now : null;
  }
}
