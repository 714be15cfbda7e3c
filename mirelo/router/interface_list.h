#pragma once

#include <string>
#include <vector>

#include "mirelo/errors/error.h"
#include "mirelo/mirelorestapi/common/router_session.h"
#include "mirelo/mirelorestapimodels/rci_show_interface.h"
#include "mirelo/operation/context.h"

namespace mirelo::router {

// One row of an interface list as the programs show it.
struct ListedInterface {
  std::string Id;
  std::string Description;
  std::string Type;

  bool operator==(const ListedInterface&) const = default;
};

enum class InterfaceSelection {
  // Every interface of type "Wireguard" (exactly so) and the default-gateway interface, which is
  // typed "Основной" whatever its own type: the list the page shows.
  WireGuardAndMain,
  // Every interface with its own type.
  All,
};

// The chosen interfaces sorted by id, byte by byte, keeping the order of equal ids.
std::vector<ListedInterface> SelectInterfaces(const mirelorestapimodels::RciShowInterfaces& interfaces,
                                              InterfaceSelection selection);

// Fetches the router's interface list afresh and selects from it.
[[nodiscard]] Result<std::vector<ListedInterface>> ListInterfaces(mirelorestapi::RouterSession& session,
                                                                  const operation::OperationContext& ctx,
                                                                  InterfaceSelection selection);

}  // namespace mirelo::router
