/*
 * Reads static routes from JSON, a single route through a member table and the whole reply from
 * either an array or a bare object.
 */
#include "mirelo/mirelorestapimodels/rci_ip_route.h"

#include "mirelo/mirelorestapimodels/json_reading.h"

namespace mirelo::mirelorestapimodels {
namespace {

constexpr std::tuple kRouteMembers{
    JsonMember{"network", &RciIpRoute::Network}, JsonMember{"host", &RciIpRoute::Host},
    JsonMember{"mask", &RciIpRoute::Mask},       JsonMember{"interface", &RciIpRoute::Interface},
    JsonMember{"auto", &RciIpRoute::Auto},
};

}  // namespace

void from_json(const nlohmann::json& json, RciIpRoute& route) {
  ReadRecord(json, route, kRouteMembers);
}

void from_json(const nlohmann::json& json, RciIpRouteList& list) {
  // Null and {} add nothing below, so without this a reused list would keep its earlier routes.
  list.Routes.clear();
  if (json.is_object()) {
    if (!json.empty()) list.Routes.push_back(json.get<RciIpRoute>());
  } else if (!json.is_null()) {
    // Strings and numbers also come here and fail with a type error, as a vector reads only from
    // an array.
    json.get_to(list.Routes);
  }
}

}  // namespace mirelo::mirelorestapimodels
