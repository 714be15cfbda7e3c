import type { RouteConfig, WgInterface } from '../lib/bridge';
import type { RouteBudget } from '../lib/routeJobs';
import { isBlank } from '../lib/text';

/** What both route forms get from the route screen. */
export interface RouteFormProps {
  routeConfig: RouteConfig;
  interfaces: WgInterface[];
  isLoadingInterfaces: boolean;
  isProcessing: boolean;
  onback: () => void;
}

/** The forms that take route lists: they also offer exact aggregation, the budget and a preview. */
export interface RouteJobFormProps extends RouteFormProps {
  aggregate: boolean;
  budget: RouteBudget;
  onpreview: () => void;
}

/** The marks of a list form sent without an interface or without any list. */
export function routeInputErrors({ interfaceId, batFiles, batUrls }: RouteConfig) {
  return { interfaceId: isBlank(interfaceId), routes: batFiles.length === 0 && batUrls.length === 0 };
}

/** Whether the form was sent by the submit button that carries this class. */
export function submittedBy(event: SubmitEvent, buttonClass: string): boolean {
  return event.submitter?.classList.contains(buttonClass) ?? false;
}
