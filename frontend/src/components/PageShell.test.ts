import { render, screen } from '@testing-library/svelte';
import { describe, expect, it, vi } from 'vitest';
import * as bridge from '../test/fakeBridge';
import { button, click, dialog, heading, type } from '../test/dom';
import { BridgeError } from '../lib/bridge';
import { PageState } from '../lib/page.svelte';
import PageShell from './PageShell.svelte';

vi.mock('../lib/bridge', () => import('../test/fakeBridge'));

function openPage(page = new PageState()) {
  render(PageShell, { page });
  return page;
}

async function connect() {
  await type('Пароль', 'secret');
  await click('Подключиться');
  await vi.advanceTimersByTimeAsync(1000);
}

const dialogTitle = () => dialog()?.querySelector('p')?.textContent;

describe('connection gating', () => {
  it.each([
    ['Создать AWG соединение', 'Создание AWG соединения', 'Создание AWG соединения'],
    ['Управление маршрутами', 'Управление маршрутами', 'Управление маршрутами'],
    ['Список WG интерфейсов', 'Переподключение к роутеру', 'Список интерфейсов'],
  ])('"%s" first asks for the router, then opens its screen', async (action, title, screenHeading) => {
    vi.useFakeTimers();
    openPage();

    await click(action);
    expect(dialogTitle()).toBe(`Для выполнения действия "${title}" необходимо подключение к роутеру`);
    await connect();

    expect(dialog()).toBeNull();
    expect(heading(new RegExp(screenHeading))).toBeTruthy();
    expect(bridge.ShowWgInterfaces).toHaveBeenCalledTimes(1);
  });

  it('asks only once per run, even after a failed operation, until the user reconnects', async () => {
    vi.useFakeTimers();
    openPage();
    expect(screen.queryByRole('button', { name: 'Переподключиться к роутеру' })).toBeNull();

    await click('Создать AWG соединение');
    await connect();
    bridge.OpenFileDialog.mockResolvedValueOnce('/home/user/vpn.conf');
    bridge.ValidateAWGConfig.mockRejectedValueOnce(new BridgeError('ошибка чтения conf файла: exists'));
    await click('Выбрать файл');
    await click('Создать');
    await vi.advanceTimersByTimeAsync(0);
    expect(heading('❌ Ошибка')).toBeTruthy();
    await click('На главную');
    await click('Управление маршрутами');
    expect(dialog()).toBeNull();
    expect(heading('Управление маршрутами')).toBeTruthy();

    bridge.TestRouterConnection.mockRejectedValueOnce(new BridgeError('ошибка авторизации: denied'));
    await click('Назад');
    await click('Переподключиться к роутеру');
    expect(dialogTitle()).toContain('"Переподключение к роутеру"');
    await click('Подключиться');
    expect(screen.getByRole('alert').textContent).toContain('ошибка авторизации: denied');
    await click('Отмена');

    await click('Список WG интерфейсов');
    expect(dialog()).toBeNull();
    expect(heading('Список интерфейсов')).toBeTruthy();
  });

  it('a test that succeeds after cancel still connects one second later, without changing the screen', async () => {
    vi.useFakeTimers();
    const page = openPage();
    const test = bridge.pending<void>();
    bridge.TestRouterConnection.mockReturnValueOnce(test.promise);

    await click('Создать AWG соединение');
    await type('Пароль', 'secret');
    await click('Подключиться');
    await click('Отмена');
    expect(dialog()).toBeNull();

    test.resolve();
    await vi.advanceTimersByTimeAsync(1000);

    expect(page.isRouterConnected).toBe(true);
    expect(bridge.ShowWgInterfaces).toHaveBeenCalledTimes(1);
    expect(page.currentView).toBe('welcome');
    expect(button('Переподключиться к роутеру')).toBeTruthy();
  });

  it('cancelling keeps the edits in the page', async () => {
    const page = openPage();
    await click('Управление маршрутами');
    await type('URL роутера', 'http://10.1.1.1');
    await click('Отмена');
    expect(page.routerConfig.url).toBe('http://10.1.1.1');
    expect(page.pendingAction).toBeNull();
  });
});

describe('signed in through a saved router, with no password on the page', () => {
  const DACHA = { name: 'Дача', url: 'http://192.168.2.1', login: 'admin', passwordStored: true, lastUsed: true };

  /** The page as it starts when the router used last is in the keyring: connected at once. */
  async function startConnected() {
    bridge.ListSavedRouters.mockResolvedValue({ routers: [DACHA], keyringNote: '' });
    const page = openPage();
    await vi.waitFor(() => expect(page.savedRouterName).toBe('Дача'));
    expect(page.routerConfig.password).toBe('');
    return page;
  }

  it.each([
    [
      'creates an AWG connection',
      async (page: PageState) => {
        page.awgConfig.filePath = '/home/user/vpn.conf';
        await click('Создать AWG соединение');
        await click('Создать');
      },
      () => bridge.ActivateAWGInterface,
    ],
    [
      'adds routes',
      async (page: PageState) => {
        Object.assign(page.routeConfig, { interfaceId: 'Wireguard0', batFiles: ['/lists/a.bat'] });
        await click('Управление маршрутами');
        await click('Добавить маршруты');
        await click('Добавить маршруты');
      },
      () => bridge.AddRoutes,
    ],
    [
      'refreshes the interface list',
      async () => {
        await click('Список WG интерфейсов');
        await click('Обновить');
      },
      () => bridge.ShowWgInterfaces,
    ],
  ])('%s', async (_case, act, reached) => {
    const page = await startConnected();
    bridge.ShowWgInterfaces.mockClear();
    await act(page);
    await vi.waitFor(() => expect(reached()).toHaveBeenCalled());
    expect(dialog()).toBeNull();
    expect(heading('❌ Ошибка')).toBeNull();
  });

  it('the AWG form still asks for the password when the page signed in with one it no longer has', async () => {
    const page = new PageState();
    Object.assign(page, { isRouterConnected: true, currentView: 'create-awg' });
    page.awgConfig.filePath = '/home/user/vpn.conf';
    openPage(page);
    await click('Создать');
    expect(bridge.ValidateRouterConfig).not.toHaveBeenCalled();
  });
});

describe('interface list screen through the shell', () => {
  it('keeps the old count while refreshing and shows 0 after a failed refresh', async () => {
    const page = new PageState();
    Object.assign(page, { isRouterConnected: true, currentView: 'wg-interfaces', interfaces: bridge.INTERFACES.slice(0, 2) });
    page.routerConfig.password = 'secret';
    openPage(page);
    const refresh = bridge.pending<never>();
    bridge.ShowWgInterfaces.mockReturnValueOnce(refresh.promise);

    await click('Обновить');
    expect(heading('Интерфейсы (2)', 3)).toBeTruthy();
    expect(screen.getByText('Загрузка интерфейсов...')).toBeTruthy();
    expect(button('Обновить').disabled).toBe(true);

    refresh.reject(new BridgeError('timeout'));
    await vi.waitFor(() => expect(heading('Интерфейсы (0)', 3)).toBeTruthy());
    expect(screen.getByRole('alert').textContent).toContain('Ошибка загрузки интерфейсов');
    expect(button('Обновить').disabled).toBe(false);
  });
});

describe('result screens', () => {
  it('success: opens the router page for the last operation, then goes home', async () => {
    const page = new PageState();
    Object.assign(page, { isRouterConnected: true, currentView: 'success', successMessage: 'ok', lastAction: 'add-routes' });
    openPage(page);

    await click('Открыть веб-интерфейс роутера');
    await vi.waitFor(() => expect(bridge.BrowserOpenURL).toHaveBeenCalledWith('http://192.168.1.1/staticRoutes'));
    expect(heading('✅ Успех!')).toBeTruthy();

    await click('На главную');
    expect(heading('Mirelo', 1)).toBeTruthy();
  });

  it('quits through the shell', async () => {
    openPage();
    await click('Выход');
    expect(bridge.Quit).toHaveBeenCalledTimes(1);
  });
});

describe('the command-line screen', () => {
  it('opens from the home link within the page, for the router and interface the page works with', async () => {
    const page = new PageState();
    Object.assign(page, { isRouterConnected: true, interfaces: bridge.INTERFACES });
    page.routerConfig.url = 'http://10.0.0.1';
    page.routeConfig.interfaceId = 'Wireguard1';
    openPage(page);

    await click('CLI версию');
    expect(heading('Командная строка')).toBeTruthy();
    expect(bridge.BrowserOpenURL).not.toHaveBeenCalled();
    expect(screen.getByText(/routes sync --interface='Wireguard1'/).textContent).toContain("--router='http://10.0.0.1'");

    await click('Назад');
    expect(heading('Mirelo', 1)).toBeTruthy();
  });
});
