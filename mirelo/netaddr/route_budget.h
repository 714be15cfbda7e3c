#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "mirelo/errors/error.h"
#include "mirelo/netaddr/prefix.h"
#include "mirelo/operation/context.h"

namespace mirelo::netaddr {

// The IPv4 ranges that are not the public internet (this network, private, shared, loopback,
// link-local, protocol assignments, benchmarking, multicast and reserved): a widening never covers
// an address of them that no list holds.
inline constexpr std::array<Ipv4Network, 11> kSpecialPurposeNetworks{{
    {0x00000000, 8},   // 0.0.0.0/8
    {0x0A000000, 8},   // 10.0.0.0/8
    {0x64400000, 10},  // 100.64.0.0/10
    {0x7F000000, 8},   // 127.0.0.0/8
    {0xA9FE0000, 16},  // 169.254.0.0/16
    {0xAC100000, 12},  // 172.16.0.0/12
    {0xC0000000, 24},  // 192.0.0.0/24
    {0xC0A80000, 16},  // 192.168.0.0/16
    {0xC6120000, 15},  // 198.18.0.0/15
    {0xE0000000, 4},   // 224.0.0.0/4
    {0xF0000000, 4},   // 240.0.0.0/4
}};

struct RouteBudgetOptions {
  // The most routes the plan may have.
  std::size_t maxRoutes = 0;
  // Networks whose addresses a widening must not add: the special-purpose ranges, the router's own
  // networks, the VPN server's address. A listed address inside one of them is still routed.
  std::vector<Ipv4Network> avoided;
};

// A route that joins two or more listed networks, and the addresses it adds that no list holds.
struct Widening {
  Ipv4Network route;
  uint64_t extraAddresses = 0;
  bool operator==(const Widening&) const = default;
};

struct RoutePlan {
  std::vector<Ipv4Network> routes;  // sorted by address
  uint64_t listedAddresses = 0;     // the addresses the lists hold
  std::size_t routesBefore = 0;     // the routes of exact merging
  uint64_t extraAddresses = 0;      // the addresses the routes add that no list holds
  // Most extra addresses first, then by address.
  std::vector<Widening> widenings;

  std::size_t RoutesAfter() const { return routes.size(); }
};

// A plan, or why there is none. When the routes cannot fit into the budget even with every allowed
// widening, `smallestFeasible` is the smallest budget that fits (zero for any other error).
struct RoutePlanOutcome {
  RoutePlan plan;
  Error error;
  std::size_t smallestFeasible = 0;
};

// At most `options.maxRoutes` routes that cover every address of `listed` (any order; duplicates
// and nested networks allowed) and add the fewest addresses no listed network holds.
//
// The listed networks are merged exactly first (AggregateExact). Each route is then either one of
// those networks or a widening: the smallest network around two or more of them, never the default
// route, and never one whose added addresses touch an avoided network. Listed networks are never
// split.
//
// Among the plans with the fewest extra addresses it picks the one with the fewest routes, and among
// those the lowest: the sorted route lists compared element by element, a route being lower than
// another when its address is lower, or, at the same address, when it is shorter (wider).
//
// Reports its progress as NetworksPlanned counts, and returns the stop's error when the context
// asks it to stop.
RoutePlanOutcome PlanRouteBudget(std::vector<Ipv4Network> listed, const RouteBudgetOptions& options,
                                 const operation::OperationContext& ctx);

}  // namespace mirelo::netaddr
