import { render, screen } from '@testing-library/svelte';
import { describe, expect, it, vi } from 'vitest';
import { click } from '../test/dom';
import ResultScreen from './ResultScreen.svelte';

function openResult(type: 'success' | 'error', message: string, routerPath?: string) {
  const props = { type, message, routerPath, onopenrouter: vi.fn(), onhome: vi.fn(), onretry: vi.fn() };
  render(ResultScreen, props);
  return props;
}

describe('ResultScreen', () => {
  it.each([
    ['success', '\u001b[32mМаршруты\u001b[0m добавлены\nвторая строка'],
    ['error', 'ошибка: \u001b[1;31mbad\u001b[m  line\n  indented'],
  ] as const)('shows the %s message without colour sequences, line breaks kept', (type, message) => {
    openResult(type, message);
    const shown = screen.getByText((_content, element) => element?.classList.contains('message') ?? false);
    expect(shown.textContent).toBe(message.replace(/\u001b\[[0-9;]*m/g, ''));
    expect(shown.textContent).not.toContain('\u001b');
  });

  it.each([
    ['staticRoutes', 'staticRoutes'],
    [undefined, 'otherConnections'],
  ])('success with router page %s opens %s', async (given, opened) => {
    const props = openResult('success', 'ok', given);
    await click('Открыть веб-интерфейс роутера');
    expect(props.onopenrouter).toHaveBeenCalledWith(opened);
  });

  it('error offers retry and home', async () => {
    const props = openResult('error', 'boom');
    await click('Попробовать снова');
    await click('На главную');
    expect(props.onretry).toHaveBeenCalledTimes(1);
    expect(props.onhome).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole('button', { name: 'Открыть веб-интерфейс роутера' })).toBeNull();
  });
});
