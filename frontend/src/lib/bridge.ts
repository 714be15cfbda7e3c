// The one place that knows how the page reaches the program.
//
// In the desktop window the shell injects `window.__mireloui.call` before the
// page starts. Anywhere else (the web mode) calls go to POST /bridge/call with
// the token found in the address fragment (#token=...). In the browser window
// there is no token: the session cookie of the page's first load goes along.

export interface RouterConfig {
  url: string;
  login: string;
  password: string;
}

export interface AWGConfig {
  name: string;
  filePath: string;
}

/** What an AWG configuration file holds, read by the program without the router. */
export interface AWGFileDescription {
  /** null: the file holds no AWG field. */
  generation: '1.0' | '2.0' | null;
  /** The fields that need AWG 2.0, in command order: an H given as a range, S3, S4, I1…I5. */
  fields: string[];
  /** Doubts about values that are sent all the same. */
  warnings: string[];
  /** Why the program refuses the file; then nothing else is set. */
  error: string | null;
}

export interface RouteConfig {
  interfaceId: string;
  batFiles: string[];
  batUrls: string[];
}

export interface DeleteRoutesResult {
  routesDeleted: number;
  message: string;
}

export interface WgInterface {
  Id: string;
  Description: string;
  Type: string;
}

/** A call the program (or its transport) refused; the message is the program's own text. */
export class BridgeError extends Error {
  constructor(message: string) {
    super(message);
    this.name = 'BridgeError';
  }
}

interface WindowTransport {
  call(name: string, args: unknown[]): Promise<unknown>;
}

declare global {
  interface Window {
    __mireloui?: WindowTransport;
  }
}

const TOKEN_KEY = 'token=';

// Read once at start; the token lives in memory only.
const webToken = readTokenFromFragment(globalThis.location?.hash ?? '');

export function readTokenFromFragment(fragment: string): string {
  const pairs = fragment.replace(/^#/, '').split('&');
  const pair = pairs.find((part) => part.startsWith(TOKEN_KEY));
  return pair ? decodeURIComponent(pair.slice(TOKEN_KEY.length)) : '';
}

async function callThroughWindow(transport: WindowTransport, name: string, args: unknown[]) {
  try {
    return await transport.call(name, args);
  } catch (reason) {
    throw new BridgeError(reason instanceof Error ? reason.message : String(reason));
  }
}

async function callThroughHttp(name: string, args: unknown[]): Promise<unknown> {
  let response: Response;
  try {
    response = await fetch('/bridge/call', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', 'X-Bridge-Token': webToken },
      body: JSON.stringify({ name, args }),
    });
  } catch (reason) {
    throw new BridgeError(`нет связи с программой (${name}): ${String(reason)}`);
  }
  if (!response.ok) {
    throw new BridgeError(`программа отклонила вызов ${name}: HTTP ${response.status}`);
  }
  const reply = await readReply(response, name);
  if (typeof reply.error === 'string') throw new BridgeError(reply.error);
  return reply.result ?? null;
}

async function readReply(response: Response, name: string): Promise<{ result?: unknown; error?: unknown }> {
  try {
    const reply: unknown = await response.json();
    if (reply !== null && typeof reply === 'object') return reply;
  } catch {
    // reported below
  }
  throw new BridgeError(`непонятный ответ программы на вызов ${name}`);
}

/** Calls a bound method or a shell operation by its full name, e.g. "App.ShowWgInterfaces". */
export function call(name: string, ...args: unknown[]): Promise<unknown> {
  // Records may be reactive proxies; both transports get plain JSON data.
  const plainArgs = JSON.parse(JSON.stringify(args)) as unknown[];
  const transport = globalThis.window?.__mireloui;
  return transport ? callThroughWindow(transport, name, plainArgs) : callThroughHttp(name, plainArgs);
}

const callApp = (method: string, ...args: unknown[]) => call(`App.${method}`, ...args);

export async function ValidateRouterConfig(config: RouterConfig): Promise<void> {
  await callApp('ValidateRouterConfig', config);
}

export async function TestRouterConnection(config: RouterConfig): Promise<void> {
  await callApp('TestRouterConnection', config);
}

/** A saved router as the program shows it: never its password, only whether the keyring holds one. */
export interface SavedRouter {
  name: string;
  url: string;
  login: string;
  passwordStored: boolean;
  lastUsed: boolean;
}

export interface SavedRouterList {
  routers: SavedRouter[];
  /** Why the keyring could not be asked, when it could not. */
  keyringNote: string;
}

/** What a saved router's change or connection did about its password. */
export interface SavedRouterOutcome {
  passwordStored: boolean;
  note: string;
}

export async function ListSavedRouters(): Promise<SavedRouterList> {
  return (await callApp('ListSavedRouters')) as SavedRouterList;
}

export async function SaveRouter(config: RouterConfig & { name: string; rememberPassword: boolean }): Promise<SavedRouterOutcome> {
  return (await callApp('SaveRouter', config)) as SavedRouterOutcome;
}

export async function RenameSavedRouter(name: string, newName: string): Promise<void> {
  await callApp('RenameSavedRouter', name, newName);
}

export async function ForgetSavedRouter(name: string): Promise<SavedRouterOutcome> {
  return (await callApp('ForgetSavedRouter', name)) as SavedRouterOutcome;
}

/** Signs in with the stored password on the program's side; `passwordStored` false: nothing was sent. */
export async function ConnectSavedRouter(name: string): Promise<SavedRouterOutcome> {
  return (await callApp('ConnectSavedRouter', name)) as SavedRouterOutcome;
}

export async function GetRouterWebURL(routerUrl: string, pagePath: string): Promise<string> {
  return String(await callApp('GetRouterWebURL', routerUrl, pagePath));
}

export async function ValidateRouteConfig(config: RouteConfig): Promise<void> {
  await callApp('ValidateRouteConfig', config);
}

export async function AddRoutes(interfaceId: string, batFiles: string[], batUrls: string[]): Promise<void> {
  await callApp('AddRoutes', interfaceId, batFiles, batUrls);
}

export async function DeleteRoutes(interfaceId: string): Promise<DeleteRoutesResult> {
  return (await callApp('DeleteRoutes', interfaceId)) as DeleteRoutesResult;
}

export async function OpenBatFileDialog(): Promise<string> {
  return String((await callApp('OpenBatFileDialog')) ?? '');
}

export async function ValidateAWGConfig(router: RouterConfig, awg: AWGConfig): Promise<void> {
  await callApp('ValidateAWGConfig', router, awg);
}

export async function CreateAWGInterface(awg: AWGConfig): Promise<string> {
  return String((await callApp('CreateAWGInterface', awg)) ?? '');
}

export async function ConfigureAWGInterface(awg: AWGConfig, interfaceId: string): Promise<void> {
  await callApp('ConfigureAWGInterface', awg, interfaceId);
}

export async function ActivateAWGInterface(interfaceId: string): Promise<void> {
  await callApp('ActivateAWGInterface', interfaceId);
}

export async function ShowWgInterfaces(): Promise<WgInterface[]> {
  const list = await callApp('ShowWgInterfaces');
  return Array.isArray(list) ? (list as WgInterface[]) : [];
}

export async function OpenFileDialog(): Promise<string> {
  return String((await callApp('OpenFileDialog')) ?? '');
}

export async function DescribeAWGFile(filePath: string): Promise<AWGFileDescription> {
  return (await callApp('DescribeAWGFile', filePath)) as AWGFileDescription;
}

export async function BrowserOpenURL(address: string): Promise<void> {
  await call('runtime.BrowserOpenURL', address);
}

export async function Quit(): Promise<void> {
  await call('runtime.Quit');
}

// --- route jobs (docs/bridge.md) ---

export interface SourcePreview {
  source: string;
  lines: number;
  routeLines: number;
  invalidLines: number;
  shownInvalidLines: string[];
  covered: number;
  /** This list's routes the guard leaves out; `new` does not count them. Older programs do not send it. */
  guardedRoutes?: number;
  new: number;
  error: string | null;
}

/** A listed route the guard leaves out: it overlaps the tunnel's VPN server or a network of the router's own. */
export interface GuardedRoute {
  route: string;
  covers: string;
  kind: 'vpnServer' | 'routerNetwork';
}

/** What fitting the routes into at most maxRoutes costs. */
export interface BudgetCost {
  maxRoutes: number;
  routesBefore: number;
  routesAfter: number;
  listedAddresses: number;
  extraAddresses: number;
  extraShare: number;
  /** The ten widenings that add the most addresses, most first. */
  widest: { route: string; extraAddresses: number }[];
}

export interface RoutePreview {
  sources: SourcePreview[];
  newBeforeAggregation: number;
  newRoutes: number;
  guarded: GuardedRoute[];
  budget: BudgetCost | null;
  batches: number;
  estimateMs: number | null;
}

export interface SyncPreview {
  sources: SourcePreview[];
  listedBeforeAggregation: number;
  listed: number;
  toAdd: number;
  toDelete: number;
  unchanged: number;
  guarded: GuardedRoute[];
  budget: BudgetCost | null;
  batches: number;
  estimateMs: number | null;
}

export interface JobReport {
  added: number;
  deleted: number;
  notAdded: number;
  notDeleted: number;
  stopped: boolean;
  saved: boolean;
  guarded: GuardedRoute[];
  error: string | null;
}

/** The route jobs' options object; what it leaves out takes its default. */
export interface RouteJobOptions {
  includeGuarded?: boolean;
  /** At most this many routes (1 or more); null for no budget. */
  maxRoutes?: number | null;
}

export async function PreviewRoutes(
  interfaceId: string,
  sources: string[],
  aggregate: boolean,
  options: RouteJobOptions = {},
): Promise<RoutePreview> {
  return (await callApp('PreviewRoutes', interfaceId, sources, aggregate, options)) as RoutePreview;
}

export async function PreviewSyncRoutes(
  interfaceId: string,
  sources: string[],
  aggregate: boolean,
  options: RouteJobOptions = {},
): Promise<SyncPreview> {
  return (await callApp('PreviewSyncRoutes', interfaceId, sources, aggregate, options)) as SyncPreview;
}

export async function AddRouteList(
  interfaceId: string,
  sources: string[],
  aggregate: boolean,
  options: RouteJobOptions = {},
): Promise<JobReport> {
  return (await callApp('AddRouteList', interfaceId, sources, aggregate, options)) as JobReport;
}

export async function SyncRoutes(
  interfaceId: string,
  sources: string[],
  aggregate: boolean,
  options: RouteJobOptions = {},
): Promise<JobReport> {
  return (await callApp('SyncRoutes', interfaceId, sources, aggregate, options)) as JobReport;
}

export async function StopRouteJob(): Promise<boolean> {
  return (await callApp('StopRouteJob')) === true;
}

/** Stops the route operation of the router at this address, whichever router the page works with now. */
export async function StopRouteJobOn(routerUrl: string): Promise<boolean> {
  return (await callApp('StopRouteJobOn', routerUrl)) === true;
}

// --- progress events (docs/bridge.md) ---

/** Every event names the router whose operation sent it (its host and port). */
export type ProgressEvent = { router?: string } & (
  | { event: 'step-started'; step: string; interfaceId: string; source: string; count: number }
  | {
      event: 'step-ended';
      step: string;
      interfaceId: string;
      source: string;
      count: number;
      elapsedMs: number;
      error: string | null;
    }
  | { event: 'count'; kind: 'commands-sent' | 'networks-planned'; done: number; total: number }
  | { event: 'note'; kind: string; text: string; count: number }
);

type ProgressListener = (event: ProgressEvent) => void;

declare global {
  interface Window {
    __mireloEvent?: (event: ProgressEvent) => void;
  }
}

/** Cuts a server-sent-events text into the JSON of its "data:" messages; returns the unfinished rest. */
export function takeEventMessages(buffer: string, deliver: (json: string) => void): string {
  let rest = buffer;
  for (let end = rest.indexOf('\n\n'); end >= 0; end = rest.indexOf('\n\n')) {
    const message = rest.slice(0, end);
    rest = rest.slice(end + 2);
    for (const line of message.split('\n')) {
      if (line.startsWith('data: ')) deliver(line.slice('data: '.length));
    }
  }
  return rest;
}

async function readEventStream(listener: ProgressListener, stop: AbortSignal, opened: () => void): Promise<void> {
  const response = await fetch('/bridge/events', { headers: { 'X-Bridge-Token': webToken }, signal: stop });
  opened();
  if (!response.ok || !response.body) return;
  const reader = response.body.pipeThrough(new TextDecoderStream()).getReader();
  let buffer = '';
  for (;;) {
    const { value, done } = await reader.read();
    if (done) return;
    buffer = takeEventMessages(buffer + value, (json) => listener(JSON.parse(json) as ProgressEvent));
  }
}

/** How long the page waits before it opens its session's stream again. */
export const SESSION_STREAM_RETRY_MS = 1000;

/**
 * In the browser window the program keeps the page's session only while the page holds a progress
 * stream, so the page holds one for its whole life: it opens the stream again whenever it ends, and
 * gives up once the program refuses it (the session has ended). The desktop window and the web mode,
 * with its token, have no session to hold. Settles once it gives up.
 */
export async function holdSession(retryMs = SESSION_STREAM_RETRY_MS): Promise<void> {
  if (globalThis.window?.__mireloui || webToken) return;
  for (;;) {
    try {
      const response = await fetch('/bridge/events', { cache: 'no-store' });
      if (response.status === 403) return;
      await response.body?.pipeTo(new WritableStream());
    } catch {
      // The stream broke off, or the program cannot be reached for now: try again.
    }
    await new Promise((resolve) => setTimeout(resolve, retryMs));
  }
}

export interface ProgressSubscription {
  /** Settles once events can arrive: the stream is open (or there is none to open). */
  ready: Promise<void>;
  stop: () => void;
}

/**
 * Listens to the program's progress events until `stop`. Without events (an older program, a lost
 * stream) nothing arrives and the calls still answer as before.
 */
export function listenToProgress(listener: ProgressListener): ProgressSubscription {
  if (globalThis.window?.__mireloui) {
    window.__mireloEvent = listener;
    const stop = () => {
      if (window.__mireloEvent === listener) delete window.__mireloEvent;
    };
    return { ready: Promise.resolve(), stop };
  }
  const stop = new AbortController();
  let opened!: () => void;
  const ready = new Promise<void>((resolve) => (opened = resolve));
  readEventStream(listener, stop.signal, opened)
    .catch(() => {
      // A lost stream only costs the numbers; the page keeps working.
    })
    .finally(opened);
  return { ready, stop: () => stop.abort() };
}
