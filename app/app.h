#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "app/records.h"
#include "app/router_call.h"
#include "app/router_slots.h"
#include "app/saved_router_place.h"
#include "mirelo/errors/error.h"
#include "mirelo/mirelorestapi/interface/keenetic_interface.h"
#include "mirelo/mirelorestapi/ip/route_job.h"
#include "mirelo/mirelospinner/console_progress.h"
#include "mirelo/router/interface_route_jobs.h"
#include "mirelo/routers/router_store.h"
#include "shell/run_context.h"

namespace mireloui {

// How long a call waits while another program (mirelo, or another window or web mode) works with
// its router before it gives up.
inline constexpr std::chrono::milliseconds kRouterLockWait = std::chrono::seconds(60);

// How long a program that is ending lets a running operation finish its request in flight.
inline constexpr std::chrono::milliseconds kShutdownCut = std::chrono::seconds(10);

// The one object the page calls: router connection, static routes, AWG connections and the file
// dialogs. It keeps each router it was given apart (session, turn, stop), by the router's key, and
// knows which one the page works with now: the router of the last TestRouterConnection or
// ValidateAWGConfig, whose session is replaced when the page connects with other credentials.
// Operations on one router run one at a time: a call that arrives while one runs waits for it, and
// while another program works with the router, a call waits for that too (at most the lock wait, and
// stoppable). The validations and GetRouterWebURL touch no router and never wait. Every operation's
// progress goes to the console and, as events naming the router, to the page.
class App {
 public:
  // The activation wait and the lock wait are parameters so tests need not sit through a minute, and
  // the saved routers' place so they need not touch the user's.
  explicit App(mirelo::mirelorestapi::InterfaceWait activationWait = {},
               std::chrono::milliseconds routerLockWait = kRouterLockWait, SavedRouterPlace saved = {});

  // The start-up hook: keeps the shell's run context, which the file dialogs and the events need.
  void startup(shell::RunContext* ctx) { ctx_ = ctx; }

  // The router that operations go to: the settings last given to TestRouterConnection or
  // ValidateAWGConfig.
  mirelo::config::RouterSettings RouterSettings() const {
    return routers_.Current()->Sessions().Get()->Settings();
  }

  // The program is ending (the window closes, the web mode got SIGINT or SIGTERM): every running and
  // later operation stops at its next check, for good. A request the stop lets finish (a route
  // batch's chunk in flight, then its save) has until `cutAfter`; whatever still runs then is cut, so
  // a router gone silent cannot hold the end of the program.
  void StopOperations(std::chrono::milliseconds cutAfter = kShutdownCut);

  // A config without a password for the router and login the current session signed in as (a saved
  // router, whose password the page never holds) stands for that session's.
  mirelo::Error ValidateRouterConfig(const RouterConfig& config);
  mirelo::Error TestRouterConnection(const RouterConfig& config);
  std::string GetRouterWebURL(const std::string& routerUrl, const std::string& pagePath);

  mirelo::Error ValidateRouteConfig(const RouteConfig& config);
  mirelo::Error AddRoutes(const std::string& interfaceId, const std::vector<std::string>& batFiles,
                          const std::vector<std::string>& batUrls);
  mirelo::Result<DeleteRoutesResult> DeleteRoutes(const std::string& interfaceId);
  mirelo::Result<std::string> OpenBatFileDialog();

  // Route jobs over whole lists (files and http(s) URLs): a preview that sends no command, add, and
  // sync; the report says what was applied, also when the job was stopped or failed part way. The
  // settings may be left out of a call (see RouteJobSettings).
  mirelo::Result<mirelo::mirelorestapi::RoutePreview> PreviewRoutes(const std::string& interfaceId,
                                                                    const std::vector<std::string>& sources,
                                                                    bool aggregate,
                                                                    const RouteJobSettings& settings = {});
  mirelo::Result<mirelo::mirelorestapi::SyncPreview> PreviewSyncRoutes(
      const std::string& interfaceId, const std::vector<std::string>& sources, bool aggregate,
      const RouteJobSettings& settings = {});
  mirelo::mirelorestapi::JobReport AddRouteList(const std::string& interfaceId,
                                                const std::vector<std::string>& sources, bool aggregate,
                                                const RouteJobSettings& settings = {});
  mirelo::mirelorestapi::JobReport SyncRoutes(const std::string& interfaceId,
                                              const std::vector<std::string>& sources, bool aggregate,
                                              const RouteJobSettings& settings = {});
  // Stops the current router's running route operation (route jobs, AddRoutes, DeleteRoutes) after
  // its batch in flight, or while it waits for the router. Does not wait itself. False when none was
  // running.
  bool StopRouteJob();
  // The same for the router at this address, current or not: the page switched to another router
  // while this one's job runs. False when none was running there.
  bool StopRouteJobOn(const std::string& routerUrl);

  // The saved routers: name, address and login in the store file, the password only in the keyring.
  // No result ever holds a password. A keyring that is missing or locked leaves a router without a
  // stored password, and the result's note says why.
  mirelo::Result<SavedRouterList> ListSavedRouters();
  // Saves the router being entered, keeps its password in the keyring when asked, and makes it the
  // router used last.
  mirelo::Result<SavedRouterOutcome> SaveRouter(const SaveRouterConfig& config);
  mirelo::Error RenameSavedRouter(const std::string& name, const std::string& newName);
  // Its stored password goes too, unless another saved router signs in with the same address and login.
  mirelo::Result<SavedRouterOutcome> ForgetSavedRouter(const std::string& name);
  // Makes the saved router the one used last and, when the keyring holds its password, connects to it
  // as TestRouterConnection does. Without a stored password nothing is sent: the page asks for it.
  mirelo::Result<SavedRouterOutcome> ConnectSavedRouter(const std::string& name);

  // Signs in again; without a password, as ValidateRouterConfig reads it.
  mirelo::Error ValidateAWGConfig(const RouterConfig& router, const AWGConfig& awg);
  mirelo::Result<std::string> CreateAWGInterface(const AWGConfig& awg);
  mirelo::Error ConfigureAWGInterface(const AWGConfig& awg, const std::string& interfaceId);
  mirelo::Error ActivateAWGInterface(const std::string& interfaceId);
  mirelo::Result<std::vector<WgInterface>> ShowWgInterfaces();
  mirelo::Result<std::string> OpenFileDialog();
  // Reads the file's AWG fields as the creation will, before anything is sent; touches no router.
  AWGFileDescription DescribeAWGFile(const std::string& path);

 private:
  using RouterWork = std::function<mirelo::Error(mirelo::mirelorestapi::RouterSession&,
                                                 const mirelo::operation::OperationContext&)>;

  // The config, its empty password filled from the current session when that signed in to the same
  // router with the same login.
  RouterConfig WithSessionPassword(RouterConfig config) const;
  static mirelo::Error CheckRouterConfig(const RouterConfig& config);
  // Makes the config's router the current one with these settings (even when they fail the checks:
  // later operations go to it), checks them, signs in, and then does the rest of the work.
  mirelo::Error ConnectRouter(const RouterConfig& config, const RouterWork& rest);
  mirelo::Result<std::string> ShowFileDialog(const shell::FileDialogOptions& options);

  // Runs work on the router in a call of its own (see RouterCall), once no other program holds it.
  template <typename Work>
  auto OnRouter(std::shared_ptr<RouterSlot> router, OperationKind kind, Work work) {
    RouterCall call(std::move(router), CallOptions(kind));
    using Outcome = decltype(work(call.Session(), call.Context()));
    if (mirelo::Error busy = call.HoldAgainstOtherPrograms(routerLockWait_))
      return FailedOutcome<Outcome>(busy);
    return work(call.Session(), call.Context());
  }
  template <typename Work>
  auto OnCurrentRouter(OperationKind kind, Work work) {
    return OnRouter(routers_.Current(), kind, work);
  }
  // Runs work on the interface's route jobs on the current router.
  template <typename Work>
  auto OnRouteJobs(const std::string& interfaceId, Work work) {
    return OnCurrentRouter(OperationKind::Route, [&](mirelo::mirelorestapi::RouterSession& session,
                                                     const mirelo::operation::OperationContext& ctx) {
      return work(mirelo::router::InterfaceRouteJobs(session, ctx, interfaceId));
    });
  }
  RouterCall::Options CallOptions(OperationKind kind);
  mirelo::Result<mirelo::routers::RouterStore> SavedRouterStore() const;

  std::atomic<shell::RunContext*> ctx_{nullptr};
  std::stop_source shutdown_;
  std::stop_source cut_;
  std::mutex cutterMutex_;
  // The program's data folder, one for all its routers (its clean-up runs once).
  RouterSlots routers_{std::make_shared<mirelo::datafolder::DataFolder>()};
  mirelo::mirelospinner::ConsoleProgress console_;
  const mirelo::mirelorestapi::InterfaceWait activationWait_;
  const std::chrono::milliseconds routerLockWait_;
  const SavedRouterPlace saved_;
  // Fires cut_ once StopOperations' time is up. Last, so it ends before the members it uses.
  std::jthread cutter_;
};

}  // namespace mireloui
