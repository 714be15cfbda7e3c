/*
 * Picks the default-gateway and Wireguard interfaces out of the router's map and returns them
 * ordered by id.
 */
#include "app/wg_interface_list.h"

#include <algorithm>

namespace mireloui {

std::vector<WgInterface> SelectWgInterfaces(
    const mirelo::mirelorestapimodels::RciShowInterfaces& interfaces) {
  std::vector<WgInterface> selected;
  for (const auto& [name, interface] : interfaces) {
    // Tested first, so a Wireguard interface that is also the default gateway is listed once, as
    // "Основной".
    if (interface.DefaultGw) {
      selected.push_back({interface.Id, interface.Description, "Основной"});
    } else if (interface.Type == "Wireguard") {
      selected.push_back({interface.Id, interface.Description, "Wireguard"});
    }
  }
  // std::string compares its characters as unsigned bytes.
  std::stable_sort(selected.begin(), selected.end(),
                   [](const WgInterface& left, const WgInterface& right) { return left.Id < right.Id; });
  return selected;
}

}  // namespace mireloui
