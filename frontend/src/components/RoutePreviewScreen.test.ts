import { fireEvent, render, screen } from '@testing-library/svelte';
import { describe, expect, it, vi } from 'vitest';
import type { SyncPreview } from '../lib/bridge';
import { GUARDED, SOURCE_PREVIEW } from '../test/fakeBridge';
import { button, click, dialog, heading } from '../test/dom';
import RoutePreviewScreen from './RoutePreviewScreen.svelte';

vi.mock('../lib/bridge', () => import('../test/fakeBridge'));

const SYNC: SyncPreview = {
  sources: [SOURCE_PREVIEW, { ...SOURCE_PREVIEW, source: 'https://lists.example/b.bat', invalidLines: 25 }],
  listedBeforeAggregation: 3,
  listed: 3,
  toAdd: 2,
  toDelete: 12,
  unchanged: 1,
  guarded: [],
  budget: null,
  batches: 1,
  estimateMs: null,
};

function showSync(result: SyncPreview) {
  const props = { onrun: vi.fn(), onback: vi.fn() };
  render(RoutePreviewScreen, {
    preview: { kind: 'sync', result },
    interfaceId: 'Wireguard0',
    aggregate: false,
    routerUrl: 'http://192.168.1.1',
    isProcessing: false,
    ...props,
  });
  return props;
}

describe('RoutePreviewScreen', () => {
  it('shows each list with its figures and its first invalid lines, counting the rest', () => {
    showSync(SYNC);
    expect(heading('Предпросмотр синхронизации')).toBeTruthy();
    expect(screen.getByText('a.bat')).toBeTruthy();
    expect(screen.getByText('https://lists.example/b.bat')).toBeTruthy();
    expect(screen.getByText('Строки с ошибками (25)')).toBeTruthy();
    expect(screen.getByText('…и ещё 23')).toBeTruthy();
  });

  it('asks before a sync deletes, naming the count; only the confirmation runs it', async () => {
    const props = showSync(SYNC);
    await click('Синхронизировать');
    expect(dialog()?.textContent).toContain(
      'Синхронизация удалит с интерфейса "Wireguard0" все маршруты, которых нет в списках: 12 маршрутов.',
    );
    expect(props.onrun).not.toHaveBeenCalled();

    await click('Отмена');
    expect(dialog()).toBeNull();
    await click('Синхронизировать');
    await click('Удалить и синхронизировать');
    expect(props.onrun).toHaveBeenCalledTimes(1);
  });

  it('counts and names the routes the guard leaves out, and "Всё равно отправить" lets a job of nothing else run', async () => {
    render(RoutePreviewScreen, {
      preview: {
        kind: 'add',
        result: {
          sources: [{ ...SOURCE_PREVIEW, guardedRoutes: 1, new: 0, covered: 2 }],
          newBeforeAggregation: 0,
          newRoutes: 0,
          guarded: [GUARDED],
          budget: null,
          batches: 0,
          estimateMs: null,
        },
      },
      interfaceId: 'Wireguard0',
      aggregate: false,
      routerUrl: 'http://192.168.1.1',
      isProcessing: false,
      onrun: vi.fn(),
      onback: vi.fn(),
    });
    expect(screen.getByText('203.0.113.0/24 — адрес VPN-сервера 203.0.113.7/32')).toBeTruthy();
    // Their own figure in the totals and on the list's card.
    const figures = screen.getAllByText(/^В обход туннеля:?$/).map((label) => label.nextElementSibling?.textContent);
    expect(figures).toEqual(['1', '1']);
    expect(button('Добавить маршруты').disabled).toBe(true);
    await fireEvent.click(screen.getByLabelText('Всё равно отправить'));
    expect(button('Добавить маршруты').disabled).toBe(false);
  });

  it('runs a sync that deletes nothing at once, and holds one with an unread list', async () => {
    const props = showSync({ ...SYNC, toDelete: 0 });
    await click('Синхронизировать');
    expect(props.onrun).toHaveBeenCalledTimes(1);

    document.body.innerHTML = '';
    showSync({ ...SYNC, sources: [{ ...SOURCE_PREVIEW, error: 'HTTP 404' }] });
    expect(screen.getByText('❌ HTTP 404')).toBeTruthy();
    expect(button('Синхронизировать').disabled).toBe(true);
  });
});
