#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "mirelo/config/runtime.h"
#include "mirelo/mirelorestapimodels/rci_show_interface.h"
#include "mirelo/mirelorestapimodels/rci_show_ip_route.h"

namespace mirelo::mirelocache {

using RoutingTable = std::vector<mirelorestapimodels::RciShowIpRoute>;

// What one router session keeps of its router's replies. Entries never expire; each lives until it is
// overwritten. Safe to use from any thread.
class RouterCache {
 public:
  // The interface list stored by the last fetch; nothing before the first.
  std::optional<mirelorestapimodels::RciShowInterfaces> Interfaces() const;
  void SetInterfaces(mirelorestapimodels::RciShowInterfaces interfaces);

  // The stored routing table; null when nothing is stored. Storing null makes the next reading fetch
  // the table again; an empty table is a table.
  std::shared_ptr<const RoutingTable> Routes() const;
  void SetRoutes(std::shared_ptr<const RoutingTable> table);

  config::Runtime Runtime() const;
  void UpdateRuntime(const std::function<void(config::Runtime&)>& change);

 private:
  mutable std::mutex mutex_;
  std::optional<mirelorestapimodels::RciShowInterfaces> interfaces_;
  std::shared_ptr<const RoutingTable> routes_;
  config::Runtime runtime_;
};

}  // namespace mirelo::mirelocache
