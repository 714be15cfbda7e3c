// Stand-in for src/lib/bridge in component and page tests:
//   vi.mock('../lib/bridge', () => import('../test/fakeBridge'));
// Every bound method is a vi.fn that answers like a healthy program by default.

import { beforeEach, vi } from 'vitest';
import type {
  AWGFileDescription,
  GuardedRoute,
  JobReport,
  ProgressEvent,
  RoutePreview,
  RouteJobOptions,
  SyncPreview,
  WgInterface,
} from '../lib/bridge';

// The real error class: the page tells failed bound calls apart by it.
export const { BridgeError } = await vi.importActual<typeof import('../lib/bridge')>('../lib/bridge');

export const INTERFACES: WgInterface[] = [
  { Id: 'PPPoE0', Description: 'Провайдер', Type: 'Основной' },
  { Id: 'Wireguard0', Description: 'Дом', Type: 'Wireguard' },
  { Id: 'Wireguard1', Description: '', Type: '' },
];

export const ValidateRouterConfig = vi.fn();
export const TestRouterConnection = vi.fn();
export const GetRouterWebURL = vi.fn();
export const ValidateRouteConfig = vi.fn();
export const AddRoutes = vi.fn();
export const DeleteRoutes = vi.fn();
export const OpenBatFileDialog = vi.fn();
export const ValidateAWGConfig = vi.fn();
export const CreateAWGInterface = vi.fn();
export const ConfigureAWGInterface = vi.fn();
export const ActivateAWGInterface = vi.fn();
export const ShowWgInterfaces = vi.fn();
export const OpenFileDialog = vi.fn();
export const DescribeAWGFile = vi.fn();
export const BrowserOpenURL = vi.fn();
export const Quit = vi.fn();
type RouteJobCall<T> = (id: string, sources: string[], aggregate: boolean, options?: RouteJobOptions) => Promise<T>;
export const PreviewRoutes = vi.fn<RouteJobCall<RoutePreview>>();
export const PreviewSyncRoutes = vi.fn<RouteJobCall<SyncPreview>>();
export const AddRouteList = vi.fn<RouteJobCall<JobReport>>();
export const SyncRoutes = vi.fn<RouteJobCall<JobReport>>();
export const StopRouteJob = vi.fn();
export const StopRouteJobOn = vi.fn();
export const ListSavedRouters = vi.fn();
export const SaveRouter = vi.fn();
export const RenameSavedRouter = vi.fn();
export const ForgetSavedRouter = vi.fn();
export const ConnectSavedRouter = vi.fn();

// Progress events: the page listens while an operation runs; a test sends them with emitProgress.
const progressListeners = new Set<(event: ProgressEvent) => void>();
export const listenToProgress = vi.fn((listener: (event: ProgressEvent) => void) => {
  progressListeners.add(listener);
  return { ready: Promise.resolve(), stop: () => void progressListeners.delete(listener) };
});

export function emitProgress(event: ProgressEvent) {
  for (const listener of progressListeners) listener(event);
}

export const SOURCE_PREVIEW = {
  source: '/lists/a.bat',
  lines: 5,
  routeLines: 3,
  invalidLines: 2,
  shownInvalidLines: ['@echo off', 'route ADD 1.2.3.4 MASK 255.0.255.0 0.0.0.0'],
  covered: 1,
  guardedRoutes: 0,
  new: 2,
  error: null,
};

export const REPORT: JobReport = {
  added: 2,
  deleted: 0,
  notAdded: 0,
  notDeleted: 0,
  stopped: false,
  saved: true,
  guarded: [],
  error: null,
};

export const AWG_1_FILE: AWGFileDescription = { generation: '1.0', fields: [], warnings: [], error: null };

/** A route over the tunnel's own server, as a preview names it. */
export const GUARDED: GuardedRoute = { route: '203.0.113.0/24', covers: '203.0.113.7/32', kind: 'vpnServer' };

const succeedWithNothing = [
  ValidateRouterConfig,
  TestRouterConnection,
  ValidateRouteConfig,
  AddRoutes,
  ValidateAWGConfig,
  ConfigureAWGInterface,
  ActivateAWGInterface,
  BrowserOpenURL,
  Quit,
];

const everyMethod = [
  ...succeedWithNothing,
  GetRouterWebURL,
  ListSavedRouters,
  SaveRouter,
  RenameSavedRouter,
  ForgetSavedRouter,
  ConnectSavedRouter,
  DeleteRoutes,
  OpenBatFileDialog,
  OpenFileDialog,
  DescribeAWGFile,
  CreateAWGInterface,
  ShowWgInterfaces,
  PreviewRoutes,
  PreviewSyncRoutes,
  AddRouteList,
  SyncRoutes,
  StopRouteJob,
  StopRouteJobOn,
];

beforeEach(() => {
  for (const method of everyMethod) method.mockReset();
  for (const method of succeedWithNothing) method.mockResolvedValue(undefined);
  GetRouterWebURL.mockImplementation(async (url: string, path: string) => (path ? `${url}/${path}` : url));
  DeleteRoutes.mockImplementation(async (id: string) => ({ routesDeleted: 0, message: `none for ${id}` }));
  OpenBatFileDialog.mockResolvedValue('');
  OpenFileDialog.mockResolvedValue('');
  CreateAWGInterface.mockResolvedValue('Wireguard2');
  ShowWgInterfaces.mockResolvedValue(INTERFACES);
  PreviewRoutes.mockResolvedValue({
    sources: [SOURCE_PREVIEW],
    newBeforeAggregation: 2,
    newRoutes: 2,
    guarded: [],
    budget: null,
    batches: 1,
    estimateMs: null,
  });
  PreviewSyncRoutes.mockResolvedValue({
    sources: [SOURCE_PREVIEW],
    listedBeforeAggregation: 3,
    listed: 3,
    toAdd: 2,
    toDelete: 1,
    unchanged: 1,
    guarded: [],
    budget: null,
    batches: 1,
    estimateMs: 2400,
  });
  AddRouteList.mockResolvedValue(REPORT);
  SyncRoutes.mockResolvedValue({ ...REPORT, deleted: 1 });
  StopRouteJob.mockResolvedValue(true);
  StopRouteJobOn.mockResolvedValue(true);
  DescribeAWGFile.mockResolvedValue(AWG_1_FILE);
  ListSavedRouters.mockResolvedValue({ routers: [], keyringNote: '' });
  SaveRouter.mockResolvedValue({ passwordStored: true, note: '' });
  RenameSavedRouter.mockResolvedValue(undefined);
  ForgetSavedRouter.mockResolvedValue({ passwordStored: false, note: '' });
  ConnectSavedRouter.mockResolvedValue({ passwordStored: true, note: '' });
  listenToProgress.mockClear();
  progressListeners.clear();
});

/** A promise the test settles by hand, to look at the page while a call is in flight. */
export function pending<T>() {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}
