#include "app/app.h"

#include "mirelo/mirelorestapi/common/keenetic_common.h"

namespace mireloui {

using mirelo::Error;

App::App(mirelo::mirelorestapi::InterfaceWait activationWait)
    : page_([this](const std::string& event) {
        if (shell::RunContext* ctx = ctx_) ctx->PostEvent(event);
      }),
      activationWait_(activationWait) {
  progress_.Attach(&console_);
}

void App::startup(shell::RunContext* ctx) {
  ctx_ = ctx;
  progress_.Attach(&page_);
}

Error App::ValidateRouterConfig(const RouterConfig& config) {
  Error failures;
  if (config.Login.empty()) failures = Append(failures, Error::New("логин от роутера не введен"));
  if (config.Password.empty()) failures = Append(failures, Error::New("пароль от роутера не введен"));
  if (config.URL.empty()) failures = Append(failures, Error::New("URL роутера не введен"));
  return failures;
}

Error App::TestRouterConnection(const RouterConfig& config) {
  const std::scoped_lock lock(routerOperations_);
  return ConnectRouter(config);
}

std::string App::GetRouterWebURL(const std::string& routerUrl, const std::string& pagePath) {
  return pagePath.empty() ? routerUrl : routerUrl + "/" + pagePath;
}

Error App::ConnectRouter(const RouterConfig& config) {
  // Taken before anything is checked: later operations use this router even when this one fails.
  router_.Use({.URL = config.URL, .Login = config.Login, .Password = config.Password});
  if (Error invalid = ValidateRouterConfig(config)) return invalid;
  if (Error failed = mirelo::mirelorestapi::keeneticCommon(Router(), Operation()).Auth()) {
    return Error::Wrap("ошибка авторизации", failed);
  }
  return {};
}

mirelo::Result<std::string> App::ShowFileDialog(const shell::FileDialogOptions& options) {
  shell::RunContext* ctx = ctx_;
  if (ctx == nullptr) return {{}, Error::New("the window is not ready for a file dialog yet")};
  return ctx->OpenFileDialog(options);
}

}  // namespace mireloui
