// The route methods of App.
#include <fmt/format.h>

#include "app/app.h"
#include "mirelo/mirelorestapi/ip/keenetic_ip.h"
#include "mirelo/platform/files.h"

namespace mireloui {

using mirelo::Error;
using mirelo::mirelorestapi::keeneticIp;
using mirelo::mirelorestapi::RouterSession;
using mirelo::operation::OperationContext;

Error App::ValidateRouteConfig(const RouteConfig& config) {
  // Both checks run, so a config that lacks the interface and the sources reports the two
  // together. Only presence is checked: no file is opened and no URL fetched.
  Error failures;
  if (config.InterfaceId.empty()) failures = Append(failures, Error::New("ID интерфейса не указан"));
  if (config.BatFiles.empty() && config.BatUrls.empty()) {
    failures = Append(failures, Error::New("укажите хотя бы один BAT файл или URL ссылку"));
  }
  return failures;
}

Error App::AddRoutes(const std::string& interfaceId, const std::vector<std::string>& batFiles,
                     const std::vector<std::string>& batUrls) {
  // All sources go through one Route operation, files first and then URLs, so one stop ends the
  // whole lot. The first failure ends it too, and routes added before it stay: with files a and b
  // and one URL, a failure in b leaves a's routes and the URL is not tried.
  return OnCurrentRouter(OperationKind::Route, [&](RouterSession& session, const OperationContext& ctx) {
    const keeneticIp routes(session, ctx);
    for (const std::string& file : batFiles) {
      const mirelo::Result<std::string> path = mirelo::platform::AbsolutePath(file);
      if (path.error) return path.error;
      if (Error failed = routes.AddRoutesFromBatFile(path.value, interfaceId)) return failed;
    }
    for (const std::string& url : batUrls) {
      if (Error failed = routes.AddRoutesFromBatUrl(url, interfaceId)) return failed;
    }
    return Error();
  });
}

mirelo::Result<DeleteRoutesResult> App::DeleteRoutes(const std::string& interfaceId) {
  // The lambda names its return type because a braced return value cannot be deduced.
  return OnCurrentRouter(
      OperationKind::Route,
      [&](RouterSession& session, const OperationContext& ctx) -> mirelo::Result<DeleteRoutesResult> {
        const keeneticIp ip(session, ctx);
        const auto routes = ip.GetAllUserRoutesRciIpRoute(interfaceId);
        if (routes.error) return {{}, routes.error};
        const auto found = static_cast<std::int64_t>(routes.value.size());
        // No routes is a success with a count of 0, and no delete command is sent.
        if (found == 0) {
          return {{0, fmt::format("Маршруты для интерфейса \"{}\" не найдены, удаление не требуется",
                                  interfaceId)},
                  {}};
        }
        if (Error failed = ip.DeleteRoutes(routes.value, interfaceId)) return {{}, failed};
        // The count is the number of routes listed before the deletion: 12 listed routes give 12
        // here and in the text. It is reported only when DeleteRoutes returned no error.
        return {{found, fmt::format("Маршруты успешно удалены для интерфейса \"{}\" (удалено: {})",
                                    interfaceId, found)},
                {}};
      });
}

mirelo::Result<std::string> App::OpenBatFileDialog() {
  // Only picks a path; adding its routes is a later AddRoutes call.
  return ShowFileDialog(
      {"Выбор BAT файла с маршрутами", {{"BAT Files (*.bat)", "*.bat"}, {"All Files (*.*)", "*.*"}}});
}

}  // namespace mireloui
