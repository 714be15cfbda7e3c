#include "mirelo/mirelorestapimodels/rci_ip_route.h"

#include "mirelo/mirelorestapimodels/json_reading.h"

namespace mirelo::mirelorestapimodels {

void from_json(const nlohmann::json& json, RciIpRoute& route) {
  RequireObject(json);
  ReadMember(json, "network", route.Network);
  ReadMember(json, "host", route.Host);
  ReadMember(json, "mask", route.Mask);
  ReadMember(json, "interface", route.Interface);
  ReadMember(json, "auto", route.Auto);
}

void from_json(const nlohmann::json& json, RciIpRouteList& list) {
  list.Routes.clear();
  if (json.is_object()) {
    if (!json.empty()) list.Routes.push_back(json.get<RciIpRoute>());
  } else if (!json.is_null()) {
    json.get_to(list.Routes);
  }
}

}  // namespace mirelo::mirelorestapimodels
