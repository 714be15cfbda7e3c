// A pretend desktop program behind the page's window transport, for working on
// the page with `vite dev` and for the browser tests that only look at the page.
// It is a classic script (no imports or exports) so a browser can also load it
// before the page starts. Never part of the built page.
//
// Optional set-up before it runs: window.__fakeShellSetup = {
//   interfaces: [...WgInterface], interfacesError: 'text', delayMs: 300,
//   awgFile: 'path', batFiles: ['path', ...], failures: { 'App.AddRoutes': 'error text', ... } }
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
  const calls = [];
  window.__fakeShellCalls = calls;

  const pause = () => new Promise((resolve) => setTimeout(resolve, delayMs));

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
