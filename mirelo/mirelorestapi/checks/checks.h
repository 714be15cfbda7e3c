#pragma once

#include <string>

#include "mirelo/errors/error.h"
#include "mirelo/mirelorestapi/common/keenetic_common.h"

namespace mirelo::mirelorestapi {

// Pre-flight checks before the router is changed, on one router session for one operation.
class checks {
 public:
  checks(RouterSession& session, operation::OperationContext ctx) : common_(session, std::move(ctx)) {}

  // Success when the router has an interface with exactly this id (a fresh fetch of the list).
  [[nodiscard]] Error CheckInterfaceExists(const std::string& id) const;

  // Fails for an id that mirelorestapi::CheckInterfaceId refuses; sends nothing.
  [[nodiscard]] Error CheckInterfaceId(const std::string& id) const;

  // Fails when a WireGuard interface of the router already has the file's peer key, endpoint and
  // address. The router is asked before the file is read.
  [[nodiscard]] Error CheckAWGInterfaceExistsFromConfFile(const std::string& path) const;

 private:
  keeneticCommon common_;
};

}  // namespace mirelo::mirelorestapi
