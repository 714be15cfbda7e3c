#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "mirelo/errors/error.h"
#include "mirelo/mirelorestapi/common/keenetic_common.h"
#include "mirelo/mirelorestapimodels/rci_show_interface.h"
#include "mirelo/mirelorestapimodels/rci_show_sc_interface.h"

namespace mirelo::mirelorestapi {

// How long WaitUntilInterfaceIsUp waits in all, and how long it pauses between two queries.
struct InterfaceWait {
  std::chrono::milliseconds deadline = std::chrono::seconds(60);
  std::chrono::milliseconds pollInterval = std::chrono::milliseconds(500);
};

// Queries the router's interfaces and acts on one interface at a time, on one router session for one
// operation. The interface list is stored in the session.
class keeneticInterface {
 public:
  keeneticInterface(RouterSession& session, operation::OperationContext ctx)
      : common_(session, std::move(ctx)) {}

  // All interfaces, optionally only those whose type equals one of `types` ignoring case. With
  // `allowCached` the list stored by an earlier fetch is used when there is one; every fetch stores
  // the whole list again.
  [[nodiscard]] Result<mirelorestapimodels::RciShowInterfaces> GetInterfacesViaRciShowInterfaces(
      bool allowCached, const std::vector<std::string>& types) const;

  // Saved configurations of all interfaces, or only of those named exactly in `names`. Never cached.
  [[nodiscard]] Result<mirelorestapimodels::RciShowScInterfaces> GetInterfacesViaRciShowScInterfaces(
      const std::vector<std::string>& names) const;

  [[nodiscard]] Result<mirelorestapimodels::RciShowInterface> GetInterfaceViaRciShowInterfaces(
      const std::string& id) const;
  [[nodiscard]] Result<mirelorestapimodels::RciShowScInterface> GetInterfaceViaRciShowScInterfaces(
      const std::string& id) const;

  // Bring the interface up / switch "ip global auto" on or off, then save the configuration.
  [[nodiscard]] Error UpInterface(const std::string& id) const;
  [[nodiscard]] Error SetGlobalIpInInterface(const std::string& id, bool enabled) const;

  // Queries the interface at once and then after every pause until it is connected, its link is up
  // and its state is up; fails on the first query error, when the deadline passes, or when the
  // operation's context says stop (its pause wakes at once).
  [[nodiscard]] Error WaitUntilInterfaceIsUp(const std::string& id, InterfaceWait wait = {}) const;

 private:
  template <typename T>
  [[nodiscard]] Result<T> FetchWithProgress(const std::string& path) const;
  [[nodiscard]] Error SendInterfaceCommand(const operation::Step& step, const std::string& command) const;

  keeneticCommon common_;
};

}  // namespace mirelo::mirelorestapi
