// The page state and every operation the page shell runs.
//
// One instance lives as long as the window; screens get parts of it as
// properties and report back through the shell's callbacks.

import * as bridge from './bridge';
import type { AWGConfig, RouteConfig, RouterConfig, WgInterface } from './bridge';
import { DEFAULT_ROUTER_URL } from './links';
import { describeError } from './text';

export type View = 'welcome' | 'create-awg' | 'add-routes' | 'wg-interfaces' | 'progress' | 'success' | 'error';
export type HomeAction = 'create-awg' | 'add-routes' | 'wg-interfaces';
export type PendingAction = 'create-awg' | 'manage-routes' | 'wg-interfaces' | 'reconnect';
export type LastAction = 'create-awg' | 'add-routes';

interface DialogFace {
  title: string;
  icon: string;
}

export const CONNECTION_DIALOG_FACES: Record<PendingAction, DialogFace> = {
  'create-awg': { title: 'Создание AWG соединения', icon: '🛜' },
  'manage-routes': { title: 'Управление маршрутами', icon: '🛣️' },
  'wg-interfaces': { title: 'Переподключение к роутеру', icon: '🔌' },
  reconnect: { title: 'Переподключение к роутеру', icon: '🔌' },
};

const HOME_ACTIONS: Record<HomeAction, { view: View; pending: PendingAction }> = {
  'create-awg': { view: 'create-awg', pending: 'create-awg' },
  'add-routes': { view: 'add-routes', pending: 'manage-routes' },
  'wg-interfaces': { view: 'wg-interfaces', pending: 'wg-interfaces' },
};

const VIEW_AFTER_CONNECTION: Record<PendingAction, View | null> = {
  'create-awg': 'create-awg',
  'manage-routes': 'add-routes',
  'wg-interfaces': 'wg-interfaces',
  reconnect: null,
};

export const INTERFACES_LOAD_ERROR = 'Ошибка загрузки интерфейсов';

export const AWG_STEPS = {
  validateRouter: 'Проверяем подключение к роутеру...',
  validateAwg: 'Проверяем AWG конфигурацию...',
  create: 'Создаём AWG интерфейс...',
  configure: 'Настраиваем соединение...',
  activate: 'Активируем соединение...',
  reloadList: 'Обновляем список интерфейсов...',
};

export const AWG_SUCCESS_TEXT =
  'Соединение успешно создано и включено!\nТеперь можно приступить к настройке политик подключения или маршрутизации и наслаждаться VPN!\nУдачи! 🌐';

export const ADD_ROUTES_STEP = 'Добавляем маршруты...\nЭто может занять некоторое время если маршрутов очень много.';
export const DELETE_ROUTES_STEP = 'Удаляем маршруты...';

export function addRoutesSuccessText(interfaceId: string): string {
  return `Маршруты успешно добавлены для интерфейса "${interfaceId}"!\nТеперь трафик для указанных адресов/подсетей будет направляться через этот интерфейс.`;
}

/** Opens an address in the user's default browser; a failure only reaches the console. */
export async function openInDefaultBrowser(address: string | Promise<string>) {
  try {
    await bridge.BrowserOpenURL(await address);
  } catch (failure) {
    console.error('opening an address in the browser failed:', failure);
  }
}

/** The path a native file dialog gives; a failed dialog only reaches the console and counts as cancelled (""). */
export async function pathFromDialog(dialog: () => Promise<string>, what: string): Promise<string> {
  try {
    return await dialog();
  } catch (failure) {
    console.error(`choosing ${what} failed:`, failure);
    return '';
  }
}

/** A page check: when it fails, its message is what the error screen shows. */
function check(failed: boolean, message: string) {
  if (failed) throw new Error(message);
}

export class PageState {
  currentView = $state<View>('welcome');
  routerConfig = $state<RouterConfig>({ url: DEFAULT_ROUTER_URL, login: 'admin', password: '' });
  awgConfig = $state<AWGConfig>({ name: '', filePath: '' });
  routeConfig = $state<RouteConfig>({ interfaceId: '', batFiles: [], batUrls: [] });
  progressMessage = $state('');
  errorMessage = $state('');
  successMessage = $state('');
  isProcessing = $state(false);
  lastAction = $state<LastAction | null>(null);
  isRouterConnected = $state(false);

  interfaces = $state<WgInterface[]>([]);
  isLoadingInterfaces = $state(false);
  interfacesError = $state('');
  pendingAction = $state<PendingAction | null>(null);

  /** The router web page the success screen opens. */
  get routerPath(): string {
    return this.lastAction === 'add-routes' ? 'staticRoutes' : 'otherConnections';
  }

  startHomeAction(action: HomeAction) {
    const { view, pending } = HOME_ACTIONS[action];
    if (this.isRouterConnected) this.currentView = view;
    else this.pendingAction = pending;
  }

  reconnect() {
    this.pendingAction = 'reconnect';
  }

  cancelConnection() {
    this.pendingAction = null;
  }

  /** A connection test succeeded: carry on with the action that waited for it. */
  proceedAfterConnection() {
    this.isRouterConnected = true;
    void this.loadInterfaces();
    const view = this.pendingAction && VIEW_AFTER_CONNECTION[this.pendingAction];
    if (view) this.currentView = view;
    this.pendingAction = null;
  }

  goHome() {
    this.currentView = 'welcome';
  }

  retry() {
    this.currentView = this.lastAction === 'add-routes' ? 'add-routes' : 'create-awg';
  }

  /** Loads the interface list; never fails and never overlaps another load. */
  async loadInterfaces() {
    const { url, login, password } = this.routerConfig;
    if (!url || !login || !password || this.isLoadingInterfaces) return;
    this.isLoadingInterfaces = true;
    this.interfacesError = '';
    try {
      this.interfaces = await bridge.ShowWgInterfaces();
    } catch (failure) {
      console.error('interface list load failed:', failure);
      const raisedByPage = failure instanceof Error && !(failure instanceof bridge.BridgeError);
      this.interfacesError = raisedByPage ? failure.message : INTERFACES_LOAD_ERROR;
      this.interfaces = [];
    } finally {
      this.isLoadingInterfaces = false;
    }
  }

  openRouterWeb(path: string) {
    return openInDefaultBrowser(bridge.GetRouterWebURL(this.routerConfig.url, path));
  }

  runCreateAwg() {
    return this.runOperation('create-awg', async () => {
      check(!this.awgConfig.filePath, 'Выберите AWG конфиг файл');
      await this.step(AWG_STEPS.validateRouter, () => bridge.ValidateRouterConfig(this.routerConfig));
      await this.step(AWG_STEPS.validateAwg, () => bridge.ValidateAWGConfig(this.routerConfig, this.awgConfig));
      const id = await this.step(AWG_STEPS.create, () => bridge.CreateAWGInterface(this.awgConfig));
      await this.step(AWG_STEPS.configure, () => bridge.ConfigureAWGInterface(this.awgConfig, id));
      await this.step(AWG_STEPS.activate, () => bridge.ActivateAWGInterface(id));
      await this.step(AWG_STEPS.reloadList, () => this.loadInterfaces());
      return AWG_SUCCESS_TEXT;
    });
  }

  runAddRoutes() {
    return this.runOperation('add-routes', async () => {
      const { interfaceId, batFiles, batUrls } = this.routeConfig;
      check(batFiles.length === 0 && batUrls.length === 0, 'Укажите хотя бы один BAT файл или URL ссылку');
      check(!interfaceId, 'Укажите ID интерфейса');
      await this.step(ADD_ROUTES_STEP, () => bridge.AddRoutes(interfaceId, batFiles, batUrls));
      return addRoutesSuccessText(interfaceId);
    });
  }

  runDeleteRoutes() {
    return this.runOperation('add-routes', async () => {
      const { interfaceId } = this.routeConfig;
      check(!interfaceId, 'Укажите ID интерфейса');
      const result = await this.step(DELETE_ROUTES_STEP, () => bridge.DeleteRoutes(interfaceId));
      return result.message;
    });
  }

  /** The frame every operation runs in: one at a time, progress, then success or error. */
  private async runOperation(action: LastAction, operation: () => Promise<string>) {
    if (this.isProcessing) return;
    this.lastAction = action;
    this.isProcessing = true;
    try {
      this.successMessage = await operation();
      this.currentView = 'success';
    } catch (failure) {
      console.error(`operation ${action} failed:`, failure);
      this.errorMessage = describeError(failure);
      this.currentView = 'error';
    } finally {
      this.isProcessing = false;
    }
  }

  private step<T>(text: string, call: () => Promise<T>): Promise<T> {
    this.progressMessage = text;
    this.currentView = 'progress';
    return call();
  }
}
