import type { RouteConfig, WgInterface } from '../lib/bridge';

/** What both route forms get from the route screen. */
export interface RouteFormProps {
  routeConfig: RouteConfig;
  interfaces: WgInterface[];
  isLoadingInterfaces: boolean;
  isProcessing: boolean;
  onback: () => void;
}
