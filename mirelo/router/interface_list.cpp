/*
 * Turns the router's interfaces into sorted rows for display. ListInterfaces fetches them and
 * hands them to SelectInterfaces, which asks Listed for the row of each interface, skips those
 * without one and sorts the rest. A failed fetch is an error, while a selection that matches
 * nothing is an ordinary empty list.
 */
#include "mirelo/router/interface_list.h"

#include <algorithm>
#include <optional>

#include "mirelo/mirelorestapi/interface/keenetic_interface.h"

namespace mirelo::router {
namespace {

// The row an interface gets in the list, if any.
std::optional<ListedInterface> Listed(const mirelorestapimodels::RciShowInterface& interface,
                                      InterfaceSelection selection) {
  if (selection == InterfaceSelection::All)
    return ListedInterface{interface.Id, interface.Description, interface.Type};
  // The gateway test comes before the type test, so a WireGuard interface that is also the default
  // gateway gets one row, typed "Основной".
  if (interface.DefaultGw) return ListedInterface{interface.Id, interface.Description, "Основной"};
  if (interface.Type == "Wireguard") return ListedInterface{interface.Id, interface.Description, "Wireguard"};
  return std::nullopt;
}

}  // namespace

// Ids are compared as text and not by their number: "Wireguard10" comes before "Wireguard2",
// because '1' is less than '2'.
std::vector<ListedInterface> SelectInterfaces(const mirelorestapimodels::RciShowInterfaces& interfaces,
                                              InterfaceSelection selection) {
  std::vector<ListedInterface> selected;
  for (const auto& [name, interface] : interfaces) {
    if (std::optional<ListedInterface> row = Listed(interface, selection))
      selected.push_back(std::move(*row));
  }
  // std::string compares its characters as unsigned bytes.
  std::stable_sort(
      selected.begin(), selected.end(),
      [](const ListedInterface& left, const ListedInterface& right) { return left.Id < right.Id; });
  return selected;
}

Result<std::vector<ListedInterface>> ListInterfaces(mirelorestapi::RouterSession& session,
                                                    const operation::OperationContext& ctx,
                                                    InterfaceSelection selection) {
  const auto interfaces =
      mirelorestapi::keeneticInterface(session, ctx).GetInterfacesViaRciShowInterfaces(false, {});
  // The list is empty here too, so a caller must look at the error before taking it for "no
  // interfaces".
  if (interfaces.error) return {{}, interfaces.error};
  return {SelectInterfaces(interfaces.value, selection), {}};
}

}  // namespace mirelo::router
