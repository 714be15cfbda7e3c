#pragma once

#include <string>

#include "mirelo/errors/error.h"

namespace mirelo::mirelorestapi {

// Pre-flight checks before the router is changed. Stateless.
class checks {
 public:
  // Success when the router has an interface with exactly this id (a fresh fetch of the list).
  Error CheckInterfaceExists(const std::string& id) const;

  // Fails for an empty id; sends nothing.
  Error CheckInterfaceId(const std::string& id) const;

  // Fails when a WireGuard interface of the router already has the file's peer key, endpoint and
  // address. The router is asked before the file is read.
  Error CheckAWGInterfaceExistsFromConfFile(const std::string& path) const;
};

const checks& Checks();

}  // namespace mirelo::mirelorestapi
