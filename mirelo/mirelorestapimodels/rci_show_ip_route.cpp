#include "mirelo/mirelorestapimodels/rci_show_ip_route.h"

#include "mirelo/mirelorestapimodels/json_reading.h"

namespace mirelo::mirelorestapimodels {

void from_json(const nlohmann::json& json, RciShowIpRoute& route) {
  RequireObject(json);
  ReadMember(json, "destination", route.Destination);
  ReadMember(json, "interface", route.Interface);
}

void from_json(const nlohmann::json& json, RciShowIpRouteList& list) {
  if (json.is_null()) {
    list.Routes.reset();
    return;
  }
  list.Routes = json.get<std::vector<RciShowIpRoute>>();
}

}  // namespace mirelo::mirelorestapimodels
