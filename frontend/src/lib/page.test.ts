import { describe, expect, it, vi } from 'vitest';
import * as bridge from '../test/fakeBridge';
import { BridgeError, type JobReport } from './bridge';
import { AWG_STEPS, AWG_SUCCESS_TEXT, INTERFACES_LOAD_ERROR, PageState } from './page.svelte';

vi.mock('./bridge', () => import('../test/fakeBridge'));

function connectedPage() {
  const page = new PageState();
  page.routerConfig.password = 'secret';
  page.isRouterConnected = true;
  return page;
}

describe('loadInterfaces', () => {
  it.each([
    ['url', { url: '' }],
    ['login', { login: '' }],
    ['password', { password: '' }],
  ])('does nothing while the router %s is empty', async (_field, change) => {
    const page = connectedPage();
    Object.assign(page.routerConfig, change);
    await page.loadInterfaces();
    expect(bridge.ShowWgInterfaces).not.toHaveBeenCalled();
  });

  it('drops a load requested while one runs', async () => {
    const page = connectedPage();
    const call = bridge.pending<typeof bridge.INTERFACES>();
    bridge.ShowWgInterfaces.mockReturnValueOnce(call.promise);

    const first = page.loadInterfaces();
    await page.loadInterfaces();
    expect(page.isLoadingInterfaces).toBe(true);
    call.resolve(bridge.INTERFACES);
    await first;

    expect(bridge.ShowWgInterfaces).toHaveBeenCalledTimes(1);
    expect(page.interfaces).toEqual(bridge.INTERFACES);
    expect(page.isLoadingInterfaces).toBe(false);
  });

  it.each([
    ['a rejected bound call', new BridgeError('connection refused'), INTERFACES_LOAD_ERROR],
    ['an error raised in the page', new TypeError('list is not iterable'), 'list is not iterable'],
  ])('after %s: shows its error text and empties the list', async (_case, failure, shown) => {
    const page = connectedPage();
    page.interfaces = bridge.INTERFACES;
    bridge.ShowWgInterfaces.mockRejectedValueOnce(failure);

    await expect(page.loadInterfaces()).resolves.toBeUndefined();
    expect(page.interfacesError).toBe(shown);
    expect(page.interfaces).toEqual([]);
    expect(page.isLoadingInterfaces).toBe(false);
  });
});

describe('operation frame', () => {
  it('creates an AWG connection step by step and ends on the success screen', async () => {
    const page = connectedPage();
    page.awgConfig.filePath = '/home/user/vpn.conf';
    const seen: string[] = [];
    for (const method of [
      bridge.ValidateRouterConfig,
      bridge.ValidateAWGConfig,
      bridge.ConfigureAWGInterface,
      bridge.ActivateAWGInterface,
    ]) {
      method.mockImplementation(async () => void seen.push(page.progressMessage));
    }

    await page.runCreateAwg();

    expect(seen).toEqual([AWG_STEPS.validateRouter, AWG_STEPS.validateAwg, AWG_STEPS.configure, AWG_STEPS.activate]);
    expect(bridge.ConfigureAWGInterface).toHaveBeenCalledWith(page.awgConfig, 'Wireguard2');
    expect(bridge.ActivateAWGInterface).toHaveBeenCalledWith('Wireguard2');
    expect(bridge.ShowWgInterfaces).toHaveBeenCalledTimes(1);
    expect(page.currentView).toBe('success');
    expect(page.successMessage).toBe(AWG_SUCCESS_TEXT);
    expect(page.routerPath).toBe('otherConnections');
    expect(page.isProcessing).toBe(false);
  });

  it('ignores a second operation while one runs', async () => {
    const page = connectedPage();
    page.routeConfig.interfaceId = 'Wireguard0';
    page.routeConfig.batUrls = ['https://example.org/a.bat'];
    const call = bridge.pending<void>();
    bridge.AddRoutes.mockReturnValueOnce(call.promise);

    const first = page.runAddRoutes();
    await page.runAddRoutes();
    await page.runDeleteRoutes();
    expect(page.currentView).toBe('progress');
    call.resolve();
    await first;

    expect(bridge.AddRoutes).toHaveBeenCalledTimes(1);
    expect(bridge.DeleteRoutes).not.toHaveBeenCalled();
    expect(page.currentView).toBe('success');
  });

  it('stops at the failing step and shows its text on the error screen', async () => {
    const page = connectedPage();
    page.awgConfig.filePath = '/home/user/vpn.conf';
    bridge.CreateAWGInterface.mockRejectedValueOnce(new BridgeError('ошибка создания соединения: import failed'));

    await page.runCreateAwg();

    expect(bridge.ConfigureAWGInterface).not.toHaveBeenCalled();
    expect(page.currentView).toBe('error');
    expect(page.errorMessage).toBe('ошибка создания соединения: import failed');
    expect(page.isProcessing).toBe(false);
  });

  it.each([
    ['AWG creation without a file', (p: PageState) => p.runCreateAwg(), 'Выберите AWG конфиг файл'],
    ['adding without files or URLs', (p: PageState) => p.runAddRoutes(), 'Укажите хотя бы один BAT файл или URL ссылку'],
    ['deleting without an interface', (p: PageState) => p.runDeleteRoutes(), 'Укажите ID интерфейса'],
  ])('a failed check of %s goes straight to the error screen', async (_case, run, text) => {
    const page = connectedPage();
    await run(page);
    expect(page.currentView).toBe('error');
    expect(page.errorMessage).toBe(text);
  });

  it('checks the route lists before the interface', async () => {
    const page = connectedPage();
    page.routeConfig.batFiles = ['/tmp/a.bat'];
    await page.runAddRoutes();
    expect(page.errorMessage).toBe('Укажите ID интерфейса');
    expect(bridge.AddRoutes).not.toHaveBeenCalled();
  });

  it('shows the message of the deletion result and opens the static routes page afterwards', async () => {
    const page = connectedPage();
    page.routeConfig.interfaceId = 'Wireguard0';
    await page.runDeleteRoutes();
    expect(page.successMessage).toBe('none for Wireguard0');
    expect(page.routerPath).toBe('staticRoutes');

    await page.openRouterWeb(page.routerPath);
    expect(bridge.BrowserOpenURL).toHaveBeenCalledWith('http://192.168.1.1/staticRoutes');
  });

  it.each([
    ['route deletion', (p: PageState) => p.runDeleteRoutes(), 'add-routes'],
    ['adding routes', (p: PageState) => p.runAddRoutes(), 'add-routes'],
    ['AWG creation', (p: PageState) => p.runCreateAwg(), 'create-awg'],
  ])('retry after a failed %s returns to its screen', async (_case, run, screen) => {
    const page = connectedPage();
    page.routeConfig.batFiles = ['/tmp/a.bat'];
    await run(page);
    expect(page.currentView).toBe('error');
    page.retry();
    expect(page.currentView).toBe(screen);
  });
});

describe('openRouterWeb', () => {
  it('only writes to the console when the address cannot be opened', async () => {
    const page = connectedPage();
    bridge.BrowserOpenURL.mockRejectedValueOnce(new BridgeError('no browser'));
    await expect(page.openRouterWeb('otherConnections')).resolves.toBeUndefined();
    expect(console.error).toHaveBeenCalled();
    expect(page.currentView).toBe('welcome');
  });
});

describe('route jobs over whole lists', () => {
  function pageWithLists() {
    const page = connectedPage();
    page.routeConfig.interfaceId = 'Wireguard0';
    page.routeConfig.batFiles = ['/lists/a.bat'];
    page.routeConfig.batUrls = ['https://lists.example/b.bat'];
    return page;
  }

  it('previews a sync with the files and URLs as one list of sources, and returns to its form', async () => {
    const page = pageWithLists();
    page.aggregateRoutes = true;
    await page.previewRoutes('sync');

    expect(bridge.PreviewSyncRoutes).toHaveBeenCalledWith('Wireguard0', ['/lists/a.bat', 'https://lists.example/b.bat'], true, {
      maxRoutes: null,
    });
    expect(page.currentView).toBe('route-preview');
    expect(page.routePreview?.kind).toBe('sync');
    page.backToRouteForm();
    expect([page.currentView, page.routeForm]).toEqual(['add-routes', 'sync-routes']);
    page.goHome();
    expect(page.routeForm).toBe('menu');
  });

  it('shows the numbers of the running job from its events, and stops listening when it ends', async () => {
    const page = pageWithLists();
    const call = bridge.pending<JobReport>();
    bridge.AddRouteList.mockReturnValueOnce(call.promise);

    const job = page.runRouteJob('add');
    bridge.emitProgress({ event: 'step-started', step: 'add-listed-routes', interfaceId: 'Wireguard0', source: '', count: 120 });
    bridge.emitProgress({ event: 'count', kind: 'commands-sent', done: 50, total: 121 });
    expect(page.currentView).toBe('progress');
    expect([page.progress?.step, page.progress?.sent, page.progress?.total]).toEqual(['Добавляем маршруты', 50, 121]);
    call.resolve({ ...bridge.REPORT, added: 120 });
    await job;

    bridge.emitProgress({ event: 'count', kind: 'commands-sent', done: 1, total: 2 });
    expect(page.progress?.sent).toBe(50);
    expect(page.currentView).toBe('success');
    expect(page.successMessage).toMatch(/^Маршруты успешно добавлены для интерфейса "Wireguard0"!\nДобавлено маршрутов: 120 из 120\./);
  });

  const LISTS = ['/lists/a.bat', 'https://lists.example/b.bat'];
  it.each([
    [false, false, 'the original add', bridge.AddRoutes, ['Wireguard0', ['/lists/a.bat'], ['https://lists.example/b.bat']]],
    [true, false, 'an add job', bridge.AddRouteList, ['Wireguard0', LISTS, true, { maxRoutes: null, includeGuarded: false }]],
    [false, true, 'an add job', bridge.AddRouteList, ['Wireguard0', LISTS, false, { maxRoutes: 7, includeGuarded: false }]],
  ])(
    'the add form with aggregation %s and the budget %s runs %s once the guard found nothing',
    async (aggregate, budget, _method, called, args) => {
      const page = pageWithLists();
      page.aggregateRoutes = aggregate;
      page.routeBudget = { on: budget, maxRoutes: 7 };
      await page.addFromForm();

      expect(bridge.PreviewRoutes).toHaveBeenCalledWith('Wireguard0', LISTS, aggregate, { maxRoutes: budget ? 7 : null });
      expect(called).toHaveBeenCalledWith(...args);
      expect(bridge.AddRoutes.mock.calls.length + bridge.AddRouteList.mock.calls.length).toBe(1);
      expect(page.currentView).toBe('success');
    },
  );

  it('the add form shows the routes the guard leaves out instead of sending, and sends them only when asked', async () => {
    const page = pageWithLists();
    page.includeGuarded = true;
    bridge.PreviewRoutes.mockResolvedValueOnce({ ...(await bridge.PreviewRoutes('', [], false)), guarded: [bridge.GUARDED] });
    await page.addFromForm();

    expect(page.currentView).toBe('route-preview');
    expect(page.routePreview?.result.guarded).toEqual([bridge.GUARDED]);
    expect(page.includeGuarded).toBe(false);
    expect(bridge.AddRoutes).not.toHaveBeenCalled();
    expect(bridge.AddRouteList).not.toHaveBeenCalled();

    page.includeGuarded = true;
    await page.runRouteJob('add');
    expect(bridge.AddRouteList).toHaveBeenCalledWith('Wireguard0', ['/lists/a.bat', 'https://lists.example/b.bat'], false, {
      maxRoutes: null,
      includeGuarded: true,
    });
  });

  it('asks the program to stop once, however often the user presses, and ends on what the report says', async () => {
    const page = pageWithLists();
    const call = bridge.pending<JobReport>();
    bridge.SyncRoutes.mockReturnValueOnce(call.promise);

    await page.stopRouteJob();
    expect(bridge.StopRouteJobOn).not.toHaveBeenCalled();
    const job = page.runRouteJob('sync');
    await Promise.all([page.stopRouteJob(), page.stopRouteJob()]);
    expect(bridge.StopRouteJobOn).toHaveBeenCalledTimes(1);
    call.resolve({ ...bridge.REPORT, added: 50, notAdded: 70, stopped: true });
    await job;

    expect(page.currentView).toBe('stopped');
    expect(page.successMessage).toMatch(/^Синхронизация маршрутов остановлена\.\nДобавлено маршрутов: 50 из 120\./);
    expect([page.isProcessing, page.isStoppable]).toEqual([false, false]);
  });

  it('runs on under its router while the page goes on to another, and stops on its own router', async () => {
    const page = pageWithLists();
    page.savedRouterName = 'Дача';
    const firstUrl = page.routerConfig.url;
    const call = bridge.pending<JobReport>();
    bridge.SyncRoutes.mockReturnValueOnce(call.promise);
    const job = page.runRouteJob('sync');
    bridge.emitProgress({ router: 'first:80', event: 'count', kind: 'commands-sent', done: 50, total: 121 });

    page.reconnect();
    page.routerConfig = { url: 'http://second', login: 'admin', password: 'other' };
    page.proceedAfterConnection();
    expect([page.currentView, page.isJobInBackground, page.jobRouter]).toEqual(['welcome', true, { name: 'Дача', url: firstUrl }]);
    bridge.emitProgress({ router: 'second:80', event: 'count', kind: 'commands-sent', done: 1, total: 2 });
    expect(page.progress?.sent).toBe(50);

    await page.stopRouteJob();
    expect(bridge.StopRouteJobOn).toHaveBeenCalledWith(firstUrl);
    page.showJob();
    expect(page.currentView).toBe('progress');
    call.resolve({ ...bridge.REPORT, added: 50, notAdded: 70, stopped: true });
    await job;
    expect([page.currentView, page.isJobInBackground]).toEqual(['stopped', false]);
  });

  it('keeps the outcome of a job that ends behind another router in the panel until it is asked for', async () => {
    const page = pageWithLists();
    page.savedRouterName = 'Дача';
    const call = bridge.pending<JobReport>();
    bridge.SyncRoutes.mockReturnValueOnce(call.promise);
    const job = page.runRouteJob('sync');
    page.reconnect();
    page.routerConfig = { url: 'http://second', login: 'admin', password: 'other' };
    page.proceedAfterConnection();
    page.startHomeAction('wg-interfaces');

    call.resolve({ ...bridge.REPORT, added: 120 });
    await job;
    expect(page.currentView).toBe('wg-interfaces');
    expect(page.backgroundOutcome).toMatchObject({ routerName: 'Дача', outcome: { view: 'success' } });

    page.showBackgroundOutcome();
    expect([page.currentView, page.backgroundOutcome]).toEqual(['success', null]);
    expect(page.successMessage).toMatch(/120/);
  });

  it('ends the original add on the stopped screen with the commands sent when the stop cut it short', async () => {
    const page = pageWithLists();
    const call = bridge.pending<void>();
    bridge.AddRoutes.mockReturnValueOnce(call.promise);

    const job = page.runAddRoutes();
    bridge.emitProgress({ event: 'count', kind: 'commands-sent', done: 50, total: 121 });
    await page.stopRouteJob();
    call.reject(new BridgeError('the operation was stopped (50 of 121 commands sent)'));
    await job;

    expect(page.currentView).toBe('stopped');
    expect(page.successMessage).toBe(
      'Операция остановлена.\nОтправлено команд: 50 из 121, остальные 71 не отправлены.\nthe operation was stopped (50 of 121 commands sent)',
    );
  });

  it('offers no stop during AWG creation', async () => {
    const page = connectedPage();
    page.awgConfig.filePath = '/home/user/vpn.conf';
    const call = bridge.pending<void>();
    bridge.ActivateAWGInterface.mockReturnValueOnce(call.promise);
    const creation = page.runCreateAwg();
    await vi.waitFor(() => expect(bridge.ActivateAWGInterface).toHaveBeenCalled());

    expect(page.isStoppable).toBe(false);
    await page.stopRouteJob();
    expect(bridge.StopRouteJobOn).not.toHaveBeenCalled();
    call.resolve();
    await creation;
  });
});

describe('PageState at start', () => {
  const saved = (name: string, passwordStored: boolean, lastUsed: boolean) => ({
    name,
    url: `http://${name}`,
    login: 'admin',
    passwordStored,
    lastUsed,
  });

  it.each([
    ['the router used last, its password stored', [saved('a', true, false), saved('b', true, true)], 'b'],
    ['the router used last without a stored password', [saved('a', true, false), saved('b', false, true)], ''],
    ['no router used last', [saved('a', true, false)], ''],
  ])('connects %s', async (_case, routers, connected) => {
    bridge.ListSavedRouters.mockResolvedValue({ routers, keyringNote: '' });
    const page = new PageState();
    await page.connectLastUsed();

    expect(page.isRouterConnected).toBe(connected !== '');
    expect(page.savedRouterName).toBe(connected);
    if (connected) {
      expect(bridge.ConnectSavedRouter).toHaveBeenCalledWith(connected);
      expect(page.routerConfig).toEqual({ url: `http://${connected}`, login: 'admin', password: '' });
      expect(bridge.ShowWgInterfaces).toHaveBeenCalled();
    } else {
      expect(bridge.ConnectSavedRouter).not.toHaveBeenCalled();
    }
  });

  it('starts unconnected when the stored password no longer signs in', async () => {
    bridge.ListSavedRouters.mockResolvedValue({ routers: [saved('a', true, true)], keyringNote: '' });
    bridge.ConnectSavedRouter.mockRejectedValueOnce(new BridgeError('ошибка авторизации: wrong'));
    const page = new PageState();
    await page.connectLastUsed();
    expect(page.isRouterConnected).toBe(false);
    expect(page.savedRouterName).toBe('');
  });
});
