#include "mirelo/mirelorestapimodels/rci_show_ip_route.h"

#include "mirelo/mirelorestapimodels/json_reading.h"

namespace mirelo::mirelorestapimodels {
namespace {

constexpr std::tuple kShownRouteMembers{
    JsonMember{"destination", &RciShowIpRoute::Destination},
    JsonMember{"interface", &RciShowIpRoute::Interface},
    JsonMember{"gateway", &RciShowIpRoute::Gateway},
    JsonMember{"proto", &RciShowIpRoute::Proto},
};

}  // namespace

void from_json(const nlohmann::json& json, RciShowIpRoute& route) {
  ReadRecord(json, route, kShownRouteMembers);
}

void from_json(const nlohmann::json& json, RciShowIpRouteList& list) {
  // Null has to be caught first: a vector reads only from an array, so get would throw on it.
  if (json.is_null()) {
    list.Routes.reset();
    return;
  }
  list.Routes = json.get<std::vector<RciShowIpRoute>>();
}

}  // namespace mirelo::mirelorestapimodels
