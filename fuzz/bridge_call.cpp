// The page's calls over any bytes: the call parser, then the dispatcher with every method bound by the
// exact signature of App's method of that name. The bound methods stand in for App (they answer with
// an empty result and touch no router), so what is fuzzed is the reading of a call and of its
// arguments: a call never throws, and a call that does not decode fails with an error text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/app.h"
#include "fuzz/oracle.h"
#include "mirelo/router/route_job_json.h"
#include "shell/dispatcher.h"
#include "shell/web_address.h"

namespace {

using mireloui::App;
using mireloui::shell::MethodTable;

// The shell's side: only web addresses may reach the browser; dialogs are cancelled.
class CheckingRunContext final : public mireloui::shell::RunContext {
 public:
  mirelo::Result<std::string> OpenFileDialog(const mireloui::shell::FileDialogOptions&) override {
    return {};
  }
  mirelo::Error BrowserOpenURL(const std::string& url) override {
    mirelo::fuzz::Require(mireloui::shell::IsWebAddress(url), "only web addresses are opened in the browser");
    return {};
  }
  void Quit() override {}
};

// A method of App's signature that answers with an empty result.
template <typename Return, typename... Params>
struct StandIn {
  Return Call(Params...) { return Return{}; }
};

template <typename Return, typename... Params>
void BindLike(MethodTable& table, const std::string& name, Return (App::*)(Params...)) {
  static StandIn<Return, Params...> standIn;
  table.Bind(name, standIn, &StandIn<Return, Params...>::Call);
}

MethodTable BindAppSignatures() {
  MethodTable methods;
  BindLike(methods, "App.ValidateRouterConfig", &App::ValidateRouterConfig);
  BindLike(methods, "App.TestRouterConnection", &App::TestRouterConnection);
  BindLike(methods, "App.GetRouterWebURL", &App::GetRouterWebURL);
  BindLike(methods, "App.ValidateRouteConfig", &App::ValidateRouteConfig);
  BindLike(methods, "App.AddRoutes", &App::AddRoutes);
  BindLike(methods, "App.DeleteRoutes", &App::DeleteRoutes);
  BindLike(methods, "App.OpenBatFileDialog", &App::OpenBatFileDialog);
  BindLike(methods, "App.ValidateAWGConfig", &App::ValidateAWGConfig);
  BindLike(methods, "App.CreateAWGInterface", &App::CreateAWGInterface);
  BindLike(methods, "App.ConfigureAWGInterface", &App::ConfigureAWGInterface);
  BindLike(methods, "App.ActivateAWGInterface", &App::ActivateAWGInterface);
  BindLike(methods, "App.ShowWgInterfaces", &App::ShowWgInterfaces);
  BindLike(methods, "App.OpenFileDialog", &App::OpenFileDialog);
  BindLike(methods, "App.DescribeAWGFile", &App::DescribeAWGFile);
  BindLike(methods, "App.PreviewRoutes", &App::PreviewRoutes);
  BindLike(methods, "App.PreviewSyncRoutes", &App::PreviewSyncRoutes);
  BindLike(methods, "App.AddRouteList", &App::AddRouteList);
  BindLike(methods, "App.SyncRoutes", &App::SyncRoutes);
  BindLike(methods, "App.StopRouteJob", &App::StopRouteJob);
  return methods;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static CheckingRunContext context;
  static const mireloui::shell::Dispatcher dispatcher(BindAppSignatures(), context);
  const std::optional<mireloui::shell::BridgeCall> call =
      mireloui::shell::ParseBridgeCall({reinterpret_cast<const char*>(data), size});
  if (!call) return 0;
  const mireloui::shell::CallOutcome outcome = dispatcher.Run(*call);
  if (outcome.error) {
    mirelo::fuzz::Require(!outcome.error->empty(), "a failed call has an error text");
    // The dispatcher's last resort names an exception that escaped a method: none may.
    mirelo::fuzz::Require(!outcome.error->starts_with(call->name + " failed: "), "no call throws");
    return 0;
  }
  mirelo::fuzz::Require(!mireloui::shell::ToJsonText(outcome.result).empty(), "an answer has a JSON text");
  return 0;
}
