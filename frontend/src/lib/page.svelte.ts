// The page state and every operation the page shell runs.
//
// One instance lives as long as the window; screens get parts of it as
// properties and report back through the shell's callbacks.

import * as bridge from './bridge';
import type { AWGConfig, RouteConfig, RouterConfig, WgInterface } from './bridge';
import { JobProgress } from './jobProgress.svelte';
import { DEFAULT_ROUTER_URL } from './links';
import {
  JOB_STEP_TEXTS,
  jobOutcome,
  maxRoutesOf,
  PREVIEW_STEP_TEXT,
  type RouteBudget,
  type RouteJobKind,
  type RoutePreviewOf,
} from './routeJobs';
import { describeError } from './text';

export type View =
  | 'welcome'
  | 'create-awg'
  | 'add-routes'
  | 'route-preview'
  | 'wg-interfaces'
  | 'command-line'
  | 'progress'
  | 'success'
  | 'stopped'
  | 'error';
export type HomeAction = 'create-awg' | 'add-routes' | 'wg-interfaces';
export type PendingAction = 'create-awg' | 'manage-routes' | 'wg-interfaces' | 'reconnect';
export type LastAction = 'create-awg' | 'add-routes';
/** Where the route screens open: their menu, or the form a preview came from. */
export type RouteForm = 'menu' | 'add-routes' | 'sync-routes';

/** How an operation ends: the screen to show and its text. */
export interface Outcome {
  view: View;
  message: string;
}

/** An operation that ended on its router while the page worked with another: shown when asked. */
export interface BackgroundOutcome {
  routerName: string;
  outcome: Outcome;
}

const FORM_OF_JOB: Record<RouteJobKind, RouteForm> = { add: 'add-routes', sync: 'sync-routes' };

export const STOPPED_TEXT = 'Операция остановлена.';

// How long an operation waits for the progress stream to open, so the first events are not missed;
// a stream that takes longer only costs those.
const EVENT_STREAM_WAIT_MS = 1000;

function settledOrAfter(promise: Promise<void>, ms: number): Promise<void> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const late = new Promise<void>((resolve) => (timer = setTimeout(resolve, ms)));
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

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
  /** The saved router the page works with, when it connected to one; its password stays in the program. */
  savedRouterName = $state('');
  /** The router the running operation works on, as the page names it and by its address. */
  jobRouter = $state({ name: '', url: '' });
  /** How the last operation ended, kept here when the page had gone on to another router by then. */
  backgroundOutcome = $state<BackgroundOutcome | null>(null);

  interfaces = $state<WgInterface[]>([]);
  isLoadingInterfaces = $state(false);
  interfacesError = $state('');
  pendingAction = $state<PendingAction | null>(null);

  /** What the program's progress events tell about the running operation. */
  progress = $state<JobProgress | null>(null);
  /** The running operation is a route operation, which the user can stop; and whether they asked to. */
  isStoppable = $state(false);
  stopRequested = $state(false);
  /** Exact aggregation of the listed routes in previews and jobs; off until the user turns it on. */
  aggregateRoutes = $state(false);
  routePreview = $state<RoutePreviewOf | null>(null);
  /**
   * The preview's "Всё равно отправить": the job sends also the routes the guard leaves out (those over
   * the tunnel's server or the router's own networks). Off again with every new preview.
   */
  includeGuarded = $state(false);
  /** "Не больше N маршрутов" of the add and sync forms; off until the user turns it on. */
  routeBudget = $state<RouteBudget>({ on: false, maxRoutes: 1000 });
  routeForm = $state<RouteForm>('menu');
  private eventsReady: Promise<void> = Promise.resolve();

  /** Files and URLs of the route lists, as the route jobs take them. */
  get routeSources(): string[] {
    return [...this.routeConfig.batFiles, ...this.routeConfig.batUrls];
  }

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

  /** The router the page works with, by its saved name or else its address. */
  get routerName(): string {
    return this.savedRouterName || this.routerConfig.url;
  }

  /** An operation runs while the page shows another screen (the user went on to another router). */
  get isJobInBackground(): boolean {
    return this.isProcessing && this.currentView !== 'progress';
  }

  /** Back to the running operation's progress. */
  showJob() {
    if (this.isProcessing) this.currentView = 'progress';
  }

  /** The screen of an operation that ended on another router than the page's. */
  showBackgroundOutcome() {
    if (!this.backgroundOutcome) return;
    const { outcome } = this.backgroundOutcome;
    this.backgroundOutcome = null;
    this.show(outcome);
  }

  /** The command-line edition's screen: what it is and ready commands for this router. */
  showCommandLine() {
    this.currentView = 'command-line';
  }

  cancelConnection() {
    this.pendingAction = null;
  }

  /** A connection test succeeded: carry on with the action that waited for it. */
  proceedAfterConnection(savedName = '') {
    this.isRouterConnected = true;
    this.savedRouterName = savedName;
    void this.loadInterfaces();
    const view = this.pendingAction && VIEW_AFTER_CONNECTION[this.pendingAction];
    if (view) this.currentView = view;
    // Switched from a running job's progress: home, with the job running on in its panel.
    else if (this.currentView === 'progress') this.currentView = 'welcome';
    this.pendingAction = null;
  }

  /** At start: the router used last is connected at once when the keyring holds its password. */
  async connectLastUsed() {
    try {
      const last = (await bridge.ListSavedRouters()).routers.find((router) => router.lastUsed && router.passwordStored);
      if (!last || this.isRouterConnected) return;
      if (!(await bridge.ConnectSavedRouter(last.name)).passwordStored) return;
      this.routerConfig = { url: last.url, login: last.login, password: '' };
      this.isRouterConnected = true;
      this.savedRouterName = last.name;
      void this.loadInterfaces();
    } catch (failure) {
      // The page starts as it always did: the connection dialog asks when an action needs a router.
      console.error('connecting the router used last failed:', failure);
    }
  }

  goHome() {
    this.routeForm = 'menu';
    this.currentView = 'welcome';
  }

  retry() {
    this.routeForm = 'menu';
    this.currentView = this.lastAction === 'add-routes' ? 'add-routes' : 'create-awg';
  }

  /** From a preview back to the form it came from, with everything still filled in. */
  backToRouteForm() {
    this.currentView = 'add-routes';
  }

  /** Loads the interface list; never fails and never overlaps another load. */
  async loadInterfaces() {
    const { url, login, password } = this.routerConfig;
    // A saved router's password stays in the program, which signed in with it.
    if (!url || !login || (!password && !this.savedRouterName) || this.isLoadingInterfaces) return;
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
    return this.runOperation('add-routes', () => this.addRoutes(), { stoppable: true });
  }

  private async addRoutes() {
    const { interfaceId, batFiles, batUrls } = this.routeConfig;
    this.checkRouteInput();
    await this.step(ADD_ROUTES_STEP, () => bridge.AddRoutes(interfaceId, batFiles, batUrls));
    return addRoutesSuccessText(interfaceId);
  }

  runDeleteRoutes() {
    return this.runOperation(
      'add-routes',
      async () => {
        const { interfaceId } = this.routeConfig;
        check(!interfaceId, 'Укажите ID интерфейса');
        const result = await this.step(DELETE_ROUTES_STEP, () => bridge.DeleteRoutes(interfaceId));
        return result.message;
      },
      { stoppable: true },
    );
  }

  /** Reads the lists and the router and shows what a job would do; sends no command. */
  previewRoutes(kind: RouteJobKind) {
    return this.runOperation(
      'add-routes',
      async () => {
        const { interfaceId } = this.routeConfig;
        this.checkRouteInput();
        this.routeForm = FORM_OF_JOB[kind];
        const [sources, aggregate, options] = [this.routeSources, this.aggregateRoutes, this.budgetOptions];
        return this.showPreview(
          kind === 'add'
            ? { kind, result: await this.step(PREVIEW_STEP_TEXT, () => bridge.PreviewRoutes(interfaceId, sources, aggregate, options)) }
            : {
                kind,
                result: await this.step(PREVIEW_STEP_TEXT, () => bridge.PreviewSyncRoutes(interfaceId, sources, aggregate, options)),
              },
        );
      },
      { stoppable: true },
    );
  }

  /**
   * The add form's own button. The guard looks first, by a preview that sends nothing: when it would
   * leave routes out, the preview shows them and the user decides there. Otherwise the lists go as they
   * always did: as one job with exact aggregation or the budget on (they act only in a job), else by the
   * original add.
   */
  addFromForm() {
    return this.runOperation(
      'add-routes',
      async () => {
        const { interfaceId } = this.routeConfig;
        this.checkRouteInput();
        const [sources, aggregate, options] = [this.routeSources, this.aggregateRoutes, this.budgetOptions];
        const result = await this.step(PREVIEW_STEP_TEXT, () => bridge.PreviewRoutes(interfaceId, sources, aggregate, options));
        if (result.guarded.length > 0) return this.showPreview({ kind: 'add', result });
        return aggregate || this.routeBudget.on ? this.routeJob('add') : this.addRoutes();
      },
      { stoppable: true },
    );
  }

  /** The budget of the forms, as the route jobs and their previews take it. */
  private get budgetOptions() {
    return { maxRoutes: maxRoutesOf(this.routeBudget) };
  }

  private showPreview(preview: RoutePreviewOf): Outcome {
    this.routePreview = preview;
    this.includeGuarded = false;
    return { view: 'route-preview', message: '' };
  }

  /** Adds the lists' routes, or makes the interface's routes exactly the lists' ones. */
  runRouteJob(kind: RouteJobKind, estimateMs: number | null = this.routePreview?.result.estimateMs ?? null) {
    return this.runOperation('add-routes', () => this.routeJob(kind), { stoppable: true, estimateMs });
  }

  private async routeJob(kind: RouteJobKind) {
    const { interfaceId } = this.routeConfig;
    this.checkRouteInput();
    const job = kind === 'add' ? bridge.AddRouteList : bridge.SyncRoutes;
    const [sources, aggregate] = [this.routeSources, this.aggregateRoutes];
    const options = { ...this.budgetOptions, includeGuarded: this.includeGuarded };
    const report = await this.step(JOB_STEP_TEXTS[kind], () => job(interfaceId, sources, aggregate, options));
    return jobOutcome(kind, interfaceId, report);
  }

  /** Asks the running route operation to stop after its batch in flight; asking again changes nothing. */
  async stopRouteJob() {
    if (!this.isStoppable || this.stopRequested) return;
    this.stopRequested = true;
    try {
      await bridge.StopRouteJobOn(this.jobRouter.url);
    } catch (failure) {
      console.error('stopping the route operation failed:', failure);
    }
  }

  private checkRouteInput() {
    const { interfaceId, batFiles, batUrls } = this.routeConfig;
    check(batFiles.length === 0 && batUrls.length === 0, 'Укажите хотя бы один BAT файл или URL ссылку');
    check(!interfaceId, 'Укажите ID интерфейса');
  }

  /**
   * The frame every operation runs in: one at a time, progress (with the program's progress events
   * while it runs), then its outcome, success (a text is a success) or error.
   */
  private async runOperation(
    action: LastAction,
    operation: () => Promise<string | Outcome>,
    { stoppable = false, estimateMs = null }: { stoppable?: boolean; estimateMs?: number | null } = {},
  ) {
    if (this.isProcessing) return;
    this.lastAction = action;
    this.isProcessing = true;
    this.isStoppable = stoppable;
    this.stopRequested = false;
    this.jobRouter = { name: this.routerName, url: this.routerConfig.url };
    const progress = new JobProgress(undefined, estimateMs);
    this.progress = progress;
    // The operation's own router is the first to speak; the page may go on to another router meanwhile.
    let jobRouterKey: string | undefined;
    const events = bridge.listenToProgress((event) => {
      jobRouterKey ??= event.router;
      if (event.router === jobRouterKey) progress.apply(event);
    });
    this.eventsReady = settledOrAfter(events.ready, EVENT_STREAM_WAIT_MS);
    try {
      const outcome = await operation();
      this.end(typeof outcome === 'string' ? { view: 'success', message: outcome } : outcome);
    } catch (failure) {
      console.error(`operation ${action} failed:`, failure);
      this.end(this.stopRequested ? this.stoppedOutcome(failure) : { view: 'error', message: describeError(failure) });
    } finally {
      events.stop();
      this.isProcessing = false;
      this.isStoppable = false;
    }
  }

  /** A route operation that ended on the user's stop without a report of its own. */
  private stoppedOutcome(failure: unknown): Outcome {
    const progress = this.progress;
    const sent = progress?.total
      ? [`Отправлено команд: ${progress.sent} из ${progress.total}, остальные ${progress.total - progress.sent} не отправлены.`]
      : [];
    return { view: 'stopped', message: [STOPPED_TEXT, ...sent, describeError(failure)].join('\n') };
  }

  /**
   * Shows the outcome, unless the page went on to another router meanwhile and shows something else
   * than this operation's progress: then it waits in the panel, and the screen stays as it is.
   */
  private end(outcome: Outcome) {
    if (this.currentView === 'progress' || this.routerConfig.url === this.jobRouter.url) this.show(outcome);
    else this.backgroundOutcome = { routerName: this.jobRouter.name, outcome };
  }

  private show({ view, message }: Outcome) {
    if (view === 'error') this.errorMessage = message;
    else this.successMessage = message;
    this.currentView = view;
  }

  /** Shows the step's text, then makes its call once the progress events can arrive. */
  private async step<T>(text: string, call: () => Promise<T>): Promise<T> {
    this.progressMessage = text;
    this.currentView = 'progress';
    await this.eventsReady;
    return call();
  }
}
