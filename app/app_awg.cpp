// The AWG connection and interface-list methods of App.
#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "app/app.h"
#include "mirelo/mirelorestapi/awgconf/awg_fields.h"
#include "mirelo/mirelorestapi/awgconf/keenetic_awgconf.h"
#include "mirelo/mirelorestapi/checks/checks.h"
#include "mirelo/router/interface_list.h"

namespace mireloui {

using mirelo::Error;
using mirelo::mirelorestapi::keeneticAwgconf;
using mirelo::mirelorestapi::keeneticInterface;

namespace {

// The router needs a moment after the import before the new interface takes parameters.
constexpr std::chrono::seconds kPauseBeforeConfiguring{1};

}  // namespace

using mirelo::mirelorestapi::RouterSession;
using mirelo::operation::OperationContext;

// The router is signed in to before the file is looked at, so a bad address or login is reported
// ahead of a bad file. Since ConnectRouter makes this router the current one, the AWG calls below
// then go to it.
Error App::ValidateAWGConfig(const RouterConfig& router, const AWGConfig& awg) {
  return ConnectRouter(WithSessionPassword(router),
                       [&awg](RouterSession& session, const OperationContext& ctx) {
                         const mirelo::mirelorestapi::checks preflight(session, ctx);
                         // Only a failure of the file check gets the conf file prefix; sign-in
                         // errors come back from ConnectRouter without it.
                         if (Error failed = preflight.CheckAWGInterfaceExistsFromConfFile(awg.FilePath)) {
                           return Error::Wrap("ошибка чтения conf файла", failed);
                         }
                         return Error();
                       });
}

// Only imports the file. Configuring and activating are calls of their own, each looking up the
// current router afresh, so another operation, or a change of router, can come between them.
mirelo::Result<std::string> App::CreateAWGInterface(const AWGConfig& awg) {
  return OnCurrentRouter(OperationKind::Other, [&awg](RouterSession& session, const OperationContext& ctx) {
    const auto created = keeneticAwgconf(session, ctx).AddInterface(awg.FilePath, awg.Name);
    if (created.error)
      return mirelo::Result<std::string>{{}, Error::Wrap("ошибка создания соединения", created.error)};
    return mirelo::Result<std::string>{created.value.Created, {}};
  });
}

Error App::ConfigureAWGInterface(const AWGConfig& awg, const std::string& interfaceId) {
  return OnCurrentRouter(OperationKind::Other, [&](RouterSession& session, const OperationContext& ctx) {
    // The pause is spent inside the call, with the router held, so other operations on the same
    // router wait through it as well.
    std::this_thread::sleep_for(kPauseBeforeConfiguring);
    if (Error failed = keeneticAwgconf(session, ctx).ConfigureOrUpdateInterface(awg.FilePath, interfaceId)) {
      return Error::Wrap("ошибка настройки соединения", failed);
    }
    // Reached only when the file's parameters were taken. If this step fails, those parameters
    // have already been sent and nothing here takes them back.
    if (Error failed = keeneticInterface(session, ctx).SetGlobalIpInInterface(interfaceId, true)) {
      return Error::Wrap("ошибка настройки IP соединения", failed);
    }
    return Error();
  });
}

Error App::ActivateAWGInterface(const std::string& interfaceId) {
  return OnCurrentRouter(OperationKind::Other, [&](RouterSession& session, const OperationContext& ctx) {
    const keeneticInterface interfaces(session, ctx);
    if (Error failed = interfaces.UpInterface(interfaceId)) {
      return Error::Wrap("ошибка включения соединения", failed);
    }
    // The up command is sent by now, so a failure here means the interface did not come up within
    // the wait, or the waiting itself failed; the interface is not switched off again.
    if (Error failed = interfaces.WaitUntilInterfaceIsUp(interfaceId, activationWait_)) {
      return Error::Wrap("соединение с сервером не установлено", failed);
    }
    return Error();
  });
}

mirelo::Result<std::vector<WgInterface>> App::ShowWgInterfaces() {
  return OnCurrentRouter(OperationKind::Other, [](RouterSession& session, const OperationContext& ctx) {
    const auto listed =
        mirelo::router::ListInterfaces(session, ctx, mirelo::router::InterfaceSelection::WireGuardAndMain);
    std::vector<WgInterface> interfaces;
    for (const auto& row : listed.value) interfaces.push_back({row.Id, row.Description, row.Type});
    // Rows and error travel together, so whatever rows the listing holds are passed on even when
    // it failed.
    return mirelo::Result<std::vector<WgInterface>>{interfaces, listed.error};
  });
}

AWGFileDescription App::DescribeAWGFile(const std::string& path) {
  const auto fields = mirelo::mirelorestapi::awg::ReadAwgFieldsOfFile(path);
  // An unreadable file is an answer in the record's own error member, not a failed call.
  if (fields.error) return {.Error = fields.error.Text()};
  const char* generation = mirelo::mirelorestapi::awg::GenerationNumber(fields.value.generation);
  // A null generation becomes nullopt here, which the page receives as JSON null.
  return {.Generation = generation ? std::optional<std::string>(generation) : std::nullopt,
          .Fields = fields.value.SecondGenerationFields(),
          .Warnings = fields.value.warnings};
}

mirelo::Result<std::string> App::OpenFileDialog() {
  return ShowFileDialog(
      {"Выбор AWG конфиг файла", {{"Config Files (*.conf)", "*.conf"}, {"All Files (*.*)", "*.*"}}});
}

}  // namespace mireloui
