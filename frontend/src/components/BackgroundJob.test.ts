import { render, screen } from '@testing-library/svelte';
import { describe, expect, it, vi } from 'vitest';
import { JobProgress } from '../lib/jobProgress.svelte';
import { button, click } from '../test/dom';
import BackgroundJob from './BackgroundJob.svelte';

describe('BackgroundJob', () => {
  it('names the router and the commands sent, goes back to the progress and stops the job', async () => {
    const progress = new JobProgress();
    progress.apply({ event: 'count', kind: 'commands-sent', done: 50, total: 121 });
    const onshow = vi.fn();
    const onstop = vi.fn();
    render(BackgroundJob, { routerName: 'Дача', progress, stopRequested: false, onshow, onstop });

    expect(screen.getByRole('region', { name: 'Операция на роутере Дача' })).toBeTruthy();
    expect(screen.getByRole('status').textContent?.replace(/\s+/g, ' ').trim()).toBe(
      '⏳ Идет операция на роутере Дача: отправлено команд 50 из 121',
    );
    await click('Показать ход');
    await click('Остановить');
    expect([onshow.mock.calls.length, onstop.mock.calls.length]).toEqual([1, 1]);
  });

  it('before any count names only the router, and a stop asked for waits', () => {
    render(BackgroundJob, {
      routerName: 'http://192.168.1.1',
      progress: new JobProgress(),
      stopRequested: true,
      onshow: vi.fn(),
      onstop: vi.fn(),
    });
    expect(screen.getByRole('status').textContent?.replace(/\s+/g, ' ').trim()).toBe('⏳ Идет операция на роутере http://192.168.1.1');
    expect(button('Останавливаем...').disabled).toBe(true);
  });

  it('once ended, tells how and offers the result instead of the progress', async () => {
    const cases = [
      { view: 'success', text: '✅ Операция на роутере Дача завершена' },
      { view: 'stopped', text: '⏹️ Операция на роутере Дача остановлена' },
      { view: 'error', text: '❌ Операция на роутере Дача завершилась с ошибкой' },
    ] as const;
    for (const { view, text } of cases) {
      const onshow = vi.fn();
      const { unmount } = render(BackgroundJob, {
        routerName: 'Дача',
        progress: null,
        stopRequested: false,
        onshow,
        outcome: { view, message: 'итог' },
      });
      expect(screen.getByRole('status').textContent?.replace(/\s+/g, ' ').trim()).toBe(text);
      expect(screen.queryByRole('button', { name: /Остановить/ })).toBeNull();
      await click('Показать результат');
      expect(onshow).toHaveBeenCalledTimes(1);
      unmount();
    }
  });
});
