/*
 * Drives the router connection that the page's calls share. A connect picks the slot for the
 * config's URL, stores the settings there, checks them, signs in and runs the caller's step, the
 * last two inside one router call. Later operations take no credentials: they use the current
 * slot's session. Stopping has two stages, each a stop source: the first asks operations to end,
 * the second cuts what still runs once a timer thread is through.
 */
#include "app/app.h"

#include "mirelo/mirelorestapi/common/keenetic_common.h"

namespace mireloui {

using mirelo::Error;

App::App(mirelo::mirelorestapi::InterfaceWait activationWait, std::chrono::milliseconds routerLockWait,
         SavedRouterPlace saved)
    : activationWait_(activationWait), routerLockWait_(routerLockWait), saved_(std::move(saved)) {}

Error App::ValidateRouterConfig(const RouterConfig& config) {
  return CheckRouterConfig(WithSessionPassword(config));
}

RouterConfig App::WithSessionPassword(RouterConfig config) const {
  if (!config.Password.empty()) return config;
  const mirelo::config::RouterSettings current = RouterSettings();
  if (current.URL == config.URL && current.Login == config.Login) config.Password = current.Password;
  return config;
}

Error App::CheckRouterConfig(const RouterConfig& config) {
  Error failures;
  if (config.Login.empty()) failures = Append(failures, Error::New("логин от роутера не введен"));
  if (config.Password.empty()) failures = Append(failures, Error::New("пароль от роутера не введен"));
  if (config.URL.empty()) failures = Append(failures, Error::New("URL роутера не введен"));
  return failures;
}

Error App::TestRouterConnection(const RouterConfig& config) {
  return ConnectRouter(config, [](auto&, const auto&) { return Error(); });
}

std::string App::GetRouterWebURL(const std::string& routerUrl, const std::string& pagePath) {
  return pagePath.empty() ? routerUrl : routerUrl + "/" + pagePath;
}

Error App::ConnectRouter(const RouterConfig& config, const RouterWork& rest) {
  std::shared_ptr<RouterSlot> router = routers_.Choose(config.URL);
  router->Sessions().Use({.URL = config.URL, .Login = config.Login, .Password = config.Password});
  if (Error invalid = CheckRouterConfig(config)) return invalid;
  // rest is captured by reference, which holds because OnRouter runs the work before it returns.
  return OnRouter(
      std::move(router), OperationKind::Other,
      [&rest](mirelo::mirelorestapi::RouterSession& session, const mirelo::operation::OperationContext& ctx) {
        if (Error failed = mirelo::mirelorestapi::keeneticCommon(session, ctx).Auth()) {
          return Error::Wrap("ошибка авторизации", failed);
        }
        return rest(session, ctx);
      });
}

void App::StopOperations(std::chrono::milliseconds cutAfter) {
  shutdown_.request_stop();
  // The lock makes the joinable test and the thread start one step, so two stops at once cannot
  // both assign cutter_.
  const std::lock_guard lock(cutterMutex_);
  if (cutter_.joinable()) return;  // the first stop's time counts
  cutter_ = std::jthread([this, cutAfter](const std::stop_token& appEnds) {
    mirelo::operation::StopCondition(appEnds).SleepFor(cutAfter);
    cut_.request_stop();
  });
}

RouterCall::Options App::CallOptions(OperationKind kind) {
  return {.programStop = shutdown_.get_token(),
          .programCut = cut_.get_token(),
          .kind = kind,
          .console = &console_,
          .postEvent = [this](const std::string& event) {
            // Read once into a local, so the null test and the call see the same pointer. Before
            // startup, events are dropped.
            if (shell::RunContext* ctx = ctx_) ctx->PostEvent(event);
          }};
}

mirelo::Result<std::string> App::ShowFileDialog(const shell::FileDialogOptions& options) {
  shell::RunContext* ctx = ctx_;
  if (ctx == nullptr) return {{}, Error::New("the window is not ready for a file dialog yet")};
  return ctx->OpenFileDialog(options);
}

}  // namespace mireloui
