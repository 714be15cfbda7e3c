#pragma once

#include <string>

#include "mirelo/errors/error.h"
#include "mirelo/mirelorestapi/common/keenetic_common.h"
#include "mirelo/mirelorestapimodels/wireguard_import.h"

namespace mirelo::mirelorestapi {

// Turns an AWG configuration file into a router interface, on one router session for one operation.
class keeneticAwgconf {
 public:
  keeneticAwgconf(RouterSession& session, operation::OperationContext ctx)
      : common_(session, std::move(ctx)) {}

  // Hands the whole file to the router's WireGuard import under the connection name (the file's
  // own name when empty). The result holds the new interface's id and the router's messages; every
  // "error" message is part of the error.
  [[nodiscard]] Result<mirelorestapimodels::CreatedInterface> AddInterface(const std::string& path,
                                                                           const std::string& name) const;

  // Sets the interface's nine AWG parameters from the file's "Interface" section and saves the
  // configuration, unless the router holds exactly those values already.
  [[nodiscard]] Error ConfigureOrUpdateInterface(const std::string& path, const std::string& id) const;

 private:
  keeneticCommon common_;
};

}  // namespace mirelo::mirelorestapi
