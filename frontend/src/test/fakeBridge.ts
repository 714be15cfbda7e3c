// Stand-in for src/lib/bridge in component and page tests:
//   vi.mock('../lib/bridge', () => import('../test/fakeBridge'));
// Every bound method is a vi.fn that answers like a healthy program by default.

import { beforeEach, vi } from 'vitest';
import type { WgInterface } from '../lib/bridge';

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
export const BrowserOpenURL = vi.fn();
export const Quit = vi.fn();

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
  DeleteRoutes,
  OpenBatFileDialog,
  OpenFileDialog,
  CreateAWGInterface,
  ShowWgInterfaces,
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
