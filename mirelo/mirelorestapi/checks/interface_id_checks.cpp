/*
 * Checks an interface id in two independent ways: by its spelling alone, or by looking it up in a
 * list fetched from the router, so a caller can run the spelling check first and spare the request
 * for an unusable id.
 */
#include <algorithm>

#include "mirelo/mirelorestapi/checks/checks.h"
#include "mirelo/mirelorestapi/common/command_text.h"
#include "mirelo/mirelorestapi/interface/keenetic_interface.h"

namespace mirelo::mirelorestapi {

Error checks::CheckInterfaceExists(const std::string& id) const {
  auto interfaces =
      keeneticInterface(common_.Session(), common_.Context()).GetInterfacesViaRciShowInterfaces(false, {});
  if (interfaces.error) return interfaces.error;
  // The comparison is exact, with case: "wireguard0" does not find "Wireguard0".
  const bool found = std::any_of(interfaces.value.begin(), interfaces.value.end(),
                                 [&](const auto& entry) { return entry.second.Id == id; });
  if (found) return {};
  return Error::Format(
      "keenetic router doesn't have interface with id '{}'. Verify that you specified correct ID", id);
}

Error checks::CheckInterfaceId(const std::string& id) const {
  return mirelorestapi::CheckInterfaceId(id);
}

}  // namespace mirelo::mirelorestapi
