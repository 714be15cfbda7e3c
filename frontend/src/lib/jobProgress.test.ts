import { describe, expect, it } from 'vitest';
import type { ProgressEvent } from './bridge';
import { formatDuration, JobProgress } from './jobProgress.svelte';

/** A progress whose clock the test moves by hand. */
function progressAt(estimateMs: number | null = null) {
  let now = 1_000;
  const progress = new JobProgress(() => now, estimateMs);
  const at = (ms: number, event?: ProgressEvent) => {
    now = 1_000 + ms;
    if (event) progress.apply(event);
    else progress.tick();
  };
  return { progress, at };
}

const started = (step: string, count = 0, source = ''): ProgressEvent => ({
  event: 'step-started',
  step,
  interfaceId: 'Wireguard0',
  source,
  count,
});
const sent = (done: number, total: number): ProgressEvent => ({ event: 'count', kind: 'commands-sent', done, total });

describe('JobProgress', () => {
  it('knows nothing until an event arrives, apart from the time gone and the preview estimate', () => {
    const { progress, at } = progressAt(60_000);
    at(15_000);
    expect(progress.heard).toBe(false);
    expect(progress.fraction).toBeNull();
    expect(progress.elapsedMs).toBe(15_000);
    expect(progress.remainingMs).toBe(45_000);
    expect(progressAt().progress.remainingMs).toBeNull();
  });

  it('follows a sync: step, commands and routes sent, and the time left at the pace of the batches', () => {
    const { progress, at } = progressAt(600_000);
    at(500, started('fetch-route-list', 0, 'https://lists.example/dir/blocked.bat'));
    expect(progress.step).toBe('Загружаем список маршрутов: blocked.bat');

    at(1_000, started('sync-routes', 120));
    expect(progress.step).toBe('Синхронизируем маршруты');
    at(6_000, sent(50, 121));
    expect([progress.sent, progress.total, progress.routesSent, progress.routes]).toEqual([50, 121, 50, 120]);
    expect(progress.fraction).toBeCloseTo(50 / 121);
    // 5 s for 50 commands: 71 more take 7.1 s, whatever the preview guessed.
    expect(progress.remainingMs).toBeCloseTo(7_100);

    at(12_000, sent(121, 121));
    expect(progress.routesSent).toBe(120);
    expect(progress.fraction).toBe(1);
    expect(progress.remainingMs).toBe(0);
  });

  it('starts counting anew for each list the original add sends on its own', () => {
    const { progress, at } = progressAt();
    at(0, started('add-routes-from-file', 100, '/lists/a.bat'));
    at(1_000, sent(101, 101));
    at(1_500, started('add-routes-from-url', 10, 'https://lists.example/b.bat'));
    expect([progress.sent, progress.total, progress.fraction]).toEqual([0, 0, null]);
    at(2_500, sent(11, 11));
    expect(progress.step).toBe('Добавляем маршруты по ссылке: b.bat');
    expect([progress.routesSent, progress.routes]).toEqual([10, 10]);
  });

  it('keeps the job as its step and count through a sign-in inside it', () => {
    const { progress, at } = progressAt();
    at(0, started('sync-routes', 120));
    at(1_000, sent(50, 121));
    at(1_100, started('sign-in'));
    expect(progress.step).toBe('Вход в роутер');
    at(1_300, { event: 'step-ended', step: 'sign-in', interfaceId: '', source: '', count: 0, elapsedMs: 200, error: null });
    expect([progress.step, progress.sent, progress.routes]).toEqual(['Синхронизируем маршруты', 50, 120]);
  });

  it('drops a finished count when the next step begins: the activation waits with the bar running', () => {
    const { progress, at } = progressAt();
    at(0, started('set-global-ip'));
    at(500, sent(2, 2));
    at(600, { event: 'step-ended', step: 'set-global-ip', interfaceId: 'Wireguard1', source: '', count: 0, elapsedMs: 600, error: null });
    at(700, started('wait-until-up'));
    expect([progress.step, progress.fraction, progress.remainingMs]).toEqual(['Ждём, пока соединение поднимется', null, null]);
  });
});

describe('formatDuration', () => {
  it.each([
    [0, '0 с'],
    [12_400, '12 с'],
    [65_000, '1 мин 05 с'],
    [3_725_000, '1 ч 02 мин'],
    [-5, '0 с'],
  ])('%d ms is "%s"', (ms, text) => {
    expect(formatDuration(ms)).toBe(text);
  });
});
