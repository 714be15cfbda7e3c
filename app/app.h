#pragma once

#include <atomic>
#include <mutex>
#include <stop_token>
#include <string>
#include <vector>

#include "app/page_progress.h"
#include "app/records.h"
#include "app/route_job_stop.h"
#include "mirelo/errors/error.h"
#include "mirelo/mirelorestapi/common/current_session.h"
#include "mirelo/mirelorestapi/interface/keenetic_interface.h"
#include "mirelo/mirelorestapi/ip/route_job.h"
#include "mirelo/mirelospinner/console_progress.h"
#include "mirelo/operation/progress.h"
#include "mirelo/router/interface_route_jobs.h"
#include "shell/run_context.h"

namespace mireloui {

// The one object the page calls: router connection, static routes, AWG connections and the file
// dialogs. It keeps the current router session, replaced when the page connects with other
// credentials. Router operations run one at a time, because they share that session: a call that
// arrives while one runs waits for it. The validations and GetRouterWebURL touch no router and never
// wait. Every operation's progress goes to the console and to any sink attached here.
class App {
 public:
  // The activation wait is a parameter so tests need not sit through a minute.
  explicit App(mirelo::mirelorestapi::InterfaceWait activationWait = {});

  // The start-up hook: keeps the shell's run context, which the file dialogs need.
  void startup(shell::RunContext* ctx);

  // The router that operations go to: the settings last given to TestRouterConnection or
  // ValidateAWGConfig.
  mirelo::config::RouterSettings RouterSettings() const { return router_.Get()->Settings(); }

  // Another receiver of every operation's progress (for example the page), until detached.
  void AttachProgress(mirelo::operation::ProgressSink* sink) { progress_.Attach(sink); }
  void DetachProgress(mirelo::operation::ProgressSink* sink) { progress_.Detach(sink); }

  // The program is ending (the window closes, the web mode got SIGINT or SIGTERM): every running and
  // later operation stops at its next check, and a request in flight is cut. For good.
  void StopOperations() { shutdown_.request_stop(); }

  mirelo::Error ValidateRouterConfig(const RouterConfig& config);
  mirelo::Error TestRouterConnection(const RouterConfig& config);
  std::string GetRouterWebURL(const std::string& routerUrl, const std::string& pagePath);

  mirelo::Error ValidateRouteConfig(const RouteConfig& config);
  mirelo::Error AddRoutes(const std::string& interfaceId, const std::vector<std::string>& batFiles,
                          const std::vector<std::string>& batUrls);
  mirelo::Result<DeleteRoutesResult> DeleteRoutes(const std::string& interfaceId);
  mirelo::Result<std::string> OpenBatFileDialog();

  // Route jobs over whole lists (files and http(s) URLs): a preview that sends no command, add, and
  // sync; the report says what was applied, also when the job was stopped or failed part way.
  mirelo::Result<mirelo::mirelorestapi::RoutePreview> PreviewRoutes(const std::string& interfaceId,
                                                                    const std::vector<std::string>& sources,
                                                                    bool aggregate);
  mirelo::Result<mirelo::mirelorestapi::SyncPreview> PreviewSyncRoutes(
      const std::string& interfaceId, const std::vector<std::string>& sources, bool aggregate);
  mirelo::mirelorestapi::JobReport AddRouteList(const std::string& interfaceId,
                                                const std::vector<std::string>& sources, bool aggregate);
  mirelo::mirelorestapi::JobReport SyncRoutes(const std::string& interfaceId,
                                              const std::vector<std::string>& sources, bool aggregate);
  // Stops the running route operation (route jobs, AddRoutes, DeleteRoutes) after its batch in flight.
  // Does not wait for the router lock. False when none was running.
  bool StopRouteJob();

  mirelo::Error ValidateAWGConfig(const RouterConfig& router, const AWGConfig& awg);
  mirelo::Result<std::string> CreateAWGInterface(const AWGConfig& awg);
  mirelo::Error ConfigureAWGInterface(const AWGConfig& awg, const std::string& interfaceId);
  mirelo::Error ActivateAWGInterface(const std::string& interfaceId);
  mirelo::Result<std::vector<WgInterface>> ShowWgInterfaces();
  mirelo::Result<std::string> OpenFileDialog();

 private:
  // Stores the router address and credentials and signs in; the common first steps of the
  // connection test and the AWG check. Called with the router lock held.
  mirelo::Error ConnectRouter(const RouterConfig& config);
  mirelo::Result<std::string> ShowFileDialog(const shell::FileDialogOptions& options);
  // The session and context of a router operation; called with the router lock held.
  mirelo::mirelorestapi::RouterSession& Router() { return *router_.Get(); }
  mirelo::operation::OperationContext Operation() {
    return mirelo::operation::OperationContext(progress_,
                                               mirelo::operation::StopCondition(shutdown_.get_token()));
  }

  // A route operation: stops on the page's stop button as well as on the program's stop.
  mirelo::operation::OperationContext RouteOperation(const RouteJobStop::Running& running) {
    return mirelo::operation::OperationContext(progress_, mirelo::operation::StopCondition(running.Token()));
  }

  // Runs work on the interface's route jobs under the router lock, stoppable by StopRouteJob.
  template <typename Work>
  auto WithRouteJob(const std::string& interfaceId, Work work) {
    const std::scoped_lock lock(routerOperations_);
    const RouteJobStop::Running running = routeJobs_.Begin(Operation().Stop().Token());
    return work(mirelo::router::InterfaceRouteJobs(Router(), RouteOperation(running), interfaceId));
  }

  std::atomic<shell::RunContext*> ctx_{nullptr};
  std::mutex routerOperations_;
  std::stop_source shutdown_;
  mirelo::mirelorestapi::CurrentSession router_;
  mirelo::mirelospinner::ConsoleProgress console_;
  mirelo::operation::ProgressFanout progress_;
  PageProgress page_;
  RouteJobStop routeJobs_;
  const mirelo::mirelorestapi::InterfaceWait activationWait_;
};

}  // namespace mireloui
