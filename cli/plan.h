#pragma once

#include <optional>
#include <string>
#include <vector>

#include "mirelo/errors/error.h"
#include "mirelo/routers/router_list.h"

// A plan: the route lists each of several saved routers should carry, read from a TOML file such as
//
//   [routers.home]
//   interface = "Wireguard0"
//   sources = ["lists/blocked.bat", "https://example.org/list.bat"]
//   aggregate = true
//   include-guarded = false
//   max-routes = 500
//   allow-delete = true
//   password-file = "/etc/mirelo/home.password"
//
// The whole plan is checked before any router is contacted.
namespace mirelo::cli {

struct PlanRouter {
  routers::SavedRouter saved;
  std::string interfaceId;
  // Files (relative ones taken from the plan's folder) and http(s) URLs.
  std::vector<std::string> sources;
  bool aggregate = false;
  // Listed routes over the tunnel's server or the router's own networks are sent too.
  bool includeGuarded = false;
  // At most this many routes on the interface after the sync.
  std::optional<std::size_t> maxRoutes;
  // Routes of the interface that no list has may be deleted.
  bool allowDelete = false;
  // The password read from the router's password file, when the plan names one.
  std::optional<std::string> password;
};

struct Plan {
  std::vector<PlanRouter> routers;
};

// The plan in the file, checked against the saved routers: an unknown key, a value of the wrong kind,
// a router not saved (or named twice), an unreadable local source or password file refuse the plan.
// Each reason is given as "FILE:LINE: reason", all of them at once.
[[nodiscard]] Result<Plan> ReadPlan(const std::string& path, const routers::RouterList& saved);

// The same for a plan's text already read from the file at `path` (which names the faults and is the
// folder relative sources are taken from).
[[nodiscard]] Result<Plan> ReadPlanText(const std::string& path, const std::string& text,
                                        const routers::RouterList& saved);

}  // namespace mirelo::cli
