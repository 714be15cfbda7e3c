// The AWG connection and interface-list methods of App.
#include <chrono>
#include <thread>

#include "app/app.h"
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

Error App::ValidateAWGConfig(const RouterConfig& router, const AWGConfig& awg) {
  const std::scoped_lock lock(routerOperations_);
  if (Error failed = ConnectRouter(router)) return failed;
  const mirelo::mirelorestapi::checks preflight(Router(), Operation());
  if (Error failed = preflight.CheckAWGInterfaceExistsFromConfFile(awg.FilePath)) {
    return Error::Wrap("ошибка чтения conf файла", failed);
  }
  return {};
}

mirelo::Result<std::string> App::CreateAWGInterface(const AWGConfig& awg) {
  const std::scoped_lock lock(routerOperations_);
  const auto created = keeneticAwgconf(Router(), Operation()).AddInterface(awg.FilePath, awg.Name);
  if (created.error) return {{}, Error::Wrap("ошибка создания соединения", created.error)};
  return {created.value.Created, {}};
}

Error App::ConfigureAWGInterface(const AWGConfig& awg, const std::string& interfaceId) {
  const std::scoped_lock lock(routerOperations_);
  std::this_thread::sleep_for(kPauseBeforeConfiguring);
  if (Error failed =
          keeneticAwgconf(Router(), Operation()).ConfigureOrUpdateInterface(awg.FilePath, interfaceId)) {
    return Error::Wrap("ошибка настройки соединения", failed);
  }
  const keeneticInterface interfaces(Router(), Operation());
  if (Error failed = interfaces.SetGlobalIpInInterface(interfaceId, true)) {
    return Error::Wrap("ошибка настройки IP соединения", failed);
  }
  return {};
}

Error App::ActivateAWGInterface(const std::string& interfaceId) {
  const std::scoped_lock lock(routerOperations_);
  const keeneticInterface interfaces(Router(), Operation());
  if (Error failed = interfaces.UpInterface(interfaceId)) {
    return Error::Wrap("ошибка включения соединения", failed);
  }
  if (Error failed = interfaces.WaitUntilInterfaceIsUp(interfaceId, activationWait_)) {
    return Error::Wrap("соединение с сервером не установлено", failed);
  }
  return {};
}

mirelo::Result<std::vector<WgInterface>> App::ShowWgInterfaces() {
  const std::scoped_lock lock(routerOperations_);
  const auto listed = mirelo::router::ListInterfaces(Router(), Operation(),
                                                     mirelo::router::InterfaceSelection::WireGuardAndMain);
  if (listed.error) return {{}, listed.error};
  std::vector<WgInterface> interfaces;
  for (const auto& row : listed.value) interfaces.push_back({row.Id, row.Description, row.Type});
  return {interfaces, {}};
}

mirelo::Result<std::string> App::OpenFileDialog() {
  return ShowFileDialog(
      {"Выбор AWG конфиг файла", {{"Config Files (*.conf)", "*.conf"}, {"All Files (*.*)", "*.*"}}});
}

}  // namespace mireloui
