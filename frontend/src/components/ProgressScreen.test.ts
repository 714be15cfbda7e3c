import { render, screen } from '@testing-library/svelte';
import { describe, expect, it, vi } from 'vitest';
import { JobProgress } from '../lib/jobProgress.svelte';
import { button, click } from '../test/dom';
import ProgressScreen from './ProgressScreen.svelte';

const figures = () => [...document.querySelectorAll('.figure')].map((figure) => figure.textContent?.replace(/\s+/g, ' ').trim());

describe('ProgressScreen', () => {
  it('without events shows the endless bar and no numbers, as before', () => {
    render(ProgressScreen, { message: 'Удаляем маршруты...', progress: new JobProgress() });
    expect(screen.queryByRole('progressbar')).toBeNull();
    expect(figures()).toEqual([]);
    expect(screen.queryByRole('button')).toBeNull();
  });

  it('with events fills the bar to the share sent and shows the figures, the time moving on between events', async () => {
    vi.useFakeTimers();
    const progress = new JobProgress(() => Date.now());
    progress.apply({ event: 'step-started', step: 'delete-routes', interfaceId: 'Wireguard0', source: '', count: 120 });
    progress.apply({ event: 'count', kind: 'commands-sent', done: 50, total: 121 });
    render(ProgressScreen, { message: 'Удаляем маршруты...', progress });

    const bar = screen.getByRole('progressbar');
    expect([bar.getAttribute('aria-valuenow'), bar.getAttribute('aria-valuemax')]).toEqual(['50', '121']);
    expect((bar.firstElementChild as HTMLElement).style.transform).toBe(`scaleX(${50 / 121})`);
    expect(screen.getByText('Удаляем маршруты')).toBeTruthy();
    expect(figures().slice(0, 3)).toEqual(['Отправлено команд 50 из 121', 'Маршрутов 50 из 120', 'Прошло 0 с']);

    await vi.advanceTimersByTimeAsync(3_000);
    expect(figures()[2]).toBe('Прошло 3 с');
  });

  it('offers the stop button of route operations, which waits once pressed', async () => {
    const onstop = vi.fn();
    const { rerender } = render(ProgressScreen, { message: 'Добавляем маршруты...', onstop });
    await click('Остановить');
    expect(onstop).toHaveBeenCalledTimes(1);

    await rerender({ message: 'Добавляем маршруты...', onstop, stopRequested: true });
    expect(button('Останавливаем...').disabled).toBe(true);
  });
});
