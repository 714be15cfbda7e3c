#pragma once

#include <optional>

#include "mirelo/mirelorestapimodels/rci_show_interface.h"

namespace mirelo::mirelocache {

inline constexpr const char* kRciShowInterfacesKey = "rci_show_interfaces";

// The interface list stored by the last fetch, when it was fetched under the router settings in
// force now; nothing otherwise, so that one router's interfaces are never taken for another's.
std::optional<mirelorestapimodels::RciShowInterfaces> GetRciShowInterfaces();

// Stores the list, replacing any earlier one, tagged with the current router settings.
void SetRciShowInterfaces(mirelorestapimodels::RciShowInterfaces interfaces);

}  // namespace mirelo::mirelocache
