#pragma once

#include <vector>

#include "app/records.h"
#include "mirelo/mirelorestapimodels/rci_show_interface.h"

namespace mireloui {

// The interfaces shown in the page's list: every interface of type "Wireguard" (exactly so) and the
// default-gateway interface, which is typed "Основной" whatever its own type. Sorted by id, byte by
// byte, keeping the order of equal ids.
std::vector<WgInterface> SelectWgInterfaces(const mirelo::mirelorestapimodels::RciShowInterfaces& interfaces);

}  // namespace mireloui
