// A pretend desktop program behind the page's window transport, for working on
// the page with `vite dev` and for the browser tests that only look at the page.
// It is a classic script (no imports or exports) so a browser can also load it
// before the page starts. Never part of the built page.
//
// Optional set-up before it runs: window.__fakeShellSetup = {
//   interfaces: [...WgInterface], interfacesError: 'text', delayMs: 300,
//   awgFile: 'path', awgFileDescription: {...AWGFileDescription}, batFiles: ['path', ...], savedRouters: [...SavedRouter],
//   failures: { 'App.AddRoutes': 'error text', ... } }
// Every call is recorded in window.__fakeShellCalls as { name, args }.
(() => {
  const setup = window.__fakeShellSetup || {};
  const delayMs = setup.delayMs ?? 400;
  const interfaces = setup.interfaces || [
    { Id: 'PPPoE0', Description: 'Интернет провайдера', Type: 'Основной' },
    { Id: 'Wireguard0', Description: 'Домашний VPN', Type: 'Wireguard' },
    { Id: 'Wireguard1', Description: '', Type: 'Wireguard' },
  ];
  const batFiles = setup.batFiles || ['C:\\Users\\user\\Downloads\\youtube.bat', 'C:\\Users\\user\\Downloads\\discord.bat'];
  let nextBatFile = 0;
  // Saved routers keep no password here either: a stored one is only `passwordStored`.
  let savedRouters = setup.savedRouters || [
    { name: 'Дача', url: 'http://192.168.2.1', login: 'admin', passwordStored: true, lastUsed: false },
  ];
  const calls = [];
  window.__fakeShellCalls = calls;

  const pause = () => new Promise((resolve) => setTimeout(resolve, delayMs));
  const emit = (event) => window.__mireloEvent?.(event);

  // A route list as a preview reads it: 240 routes in two lists, a few bad lines.
  const sourcePreview = (source, n) => ({
    source,
    lines: 130 * n,
    routeLines: 120 * n,
    invalidLines: 10 * n,
    shownInvalidLines: ['@echo off', 'route ADD 1.2.3 MASK 255.255.255.0 0.0.0.0'],
    covered: 20 * n,
    guardedRoutes: 0,
    new: 100 * n,
    error: null,
  });
  const previewSources = (sources) => sources.map((source, index) => sourcePreview(source, index + 1));

  // A job that sends its commands in batches of 50, one batch per pause, and stops when asked.
  let stopAsked = false;
  async function runJob(step, id, routes) {
    stopAsked = false;
    const total = routes + 1;
    emit({ event: 'step-started', step, interfaceId: id, source: '', count: routes });
    let done = 0;
    while (done < total && !stopAsked) {
      await pause();
      done = Math.min(total, done + 50);
      emit({ event: 'count', kind: 'commands-sent', done, total });
    }
    const sent = Math.min(done, routes);
    return { sent, notSent: routes - sent, stopped: stopAsked };
  }

  const methods = {
    'App.ValidateRouterConfig': () => null,
    'App.TestRouterConnection': ([config]) => {
      if (config.password === 'extender') throw new Error('ошибка авторизации: router is not in router mode');
      if (config.password !== 'secret') {
        throw new Error("ошибка авторизации: can't authorize in keenetic. Verify your login and password");
      }
      return null;
    },
    'App.GetRouterWebURL': ([url, path]) => (path ? `${url}/${path}` : url),
    'App.ShowWgInterfaces': () => {
      if (setup.interfacesError) throw new Error(setup.interfacesError);
      return interfaces;
    },
    'App.OpenFileDialog': () => setup.awgFile ?? 'C:\\Users\\user\\Downloads\\home-vpn.conf',
    'App.DescribeAWGFile': () => setup.awgFileDescription ?? { generation: '1.0', fields: [], warnings: [], error: null },
    'App.OpenBatFileDialog': () => batFiles[nextBatFile++ % batFiles.length],
    'App.ValidateAWGConfig': () => null,
    'App.CreateAWGInterface': () => 'Wireguard2',
    'App.ConfigureAWGInterface': () => null,
    'App.ActivateAWGInterface': () => null,
    'App.ValidateRouteConfig': () => null,
    'App.AddRoutes': () => null,
    'App.DeleteRoutes': ([id]) => ({
      routesDeleted: 3,
      message: `Маршруты успешно удалены для интерфейса "${id}" (удалено: 3)`,
    }),
    'App.PreviewRoutes': ([, sources]) => ({
      sources: previewSources(sources),
      newBeforeAggregation: 300,
      newRoutes: 300,
      guarded: [],
      budget: null,
      batches: 7,
      estimateMs: 42000,
    }),
    'App.PreviewSyncRoutes': ([, sources]) => ({
      sources: previewSources(sources),
      listedBeforeAggregation: 360,
      listed: 360,
      toAdd: 240,
      toDelete: 12,
      unchanged: 120,
      guarded: [],
      budget: null,
      batches: 6,
      estimateMs: null,
    }),
    'App.AddRouteList': async ([id]) => {
      const { sent, notSent, stopped } = await runJob('add-listed-routes', id, 300);
      return { added: sent, deleted: 0, notAdded: notSent, notDeleted: 0, stopped, saved: true, guarded: [], error: null };
    },
    'App.SyncRoutes': async ([id]) => {
      const { sent, notSent, stopped } = await runJob('sync-routes', id, 252);
      return {
        added: Math.min(sent, 240),
        deleted: Math.max(0, sent - 240),
        notAdded: Math.max(0, notSent - 12),
        notDeleted: Math.min(notSent, 12),
        stopped,
        saved: true,
        guarded: [],
        error: null,
      };
    },
    'App.StopRouteJob': () => {
      stopAsked = true;
      return true;
    },
    'App.StopRouteJobOn': () => {
      stopAsked = true;
      return true;
    },
    'App.ListSavedRouters': () => ({ routers: savedRouters, keyringNote: '' }),
    'App.SaveRouter': ([config]) => {
      savedRouters.push({
        name: config.name,
        url: config.url,
        login: config.login,
        passwordStored: config.rememberPassword,
        lastUsed: false,
      });
      return { passwordStored: config.rememberPassword, note: '' };
    },
    'App.RenameSavedRouter': ([name, newName]) => {
      savedRouters.find((router) => router.name === name).name = newName;
      return null;
    },
    'App.ForgetSavedRouter': ([name]) => {
      savedRouters = savedRouters.filter((router) => router.name !== name);
      return { passwordStored: false, note: '' };
    },
    'App.ConnectSavedRouter': ([name]) => ({
      passwordStored: savedRouters.some((router) => router.name === name && router.passwordStored),
      note: '',
    }),
    'runtime.BrowserOpenURL': () => null,
    'runtime.Quit': () => null,
  };

  window.__mireloui = {
    async call(name, args) {
      calls.push({ name, args });
      await pause();
      const method = methods[name];
      if (!method) throw new Error(`unknown method ${name}`);
      if (setup.failures?.[name]) throw new Error(setup.failures[name]);
      return method(args);
    },
  };
})();
