// The route guard on a router's sizes: routes against as many guarded networks (a large routing table
// gives as many gateways and direct networks), each run beside a sort of the same routes in the same
// run. The guard builds its index of the guarded networks and judges every route against it, so it
// should stay a small multiple of the sort as both grow.
//
// The time shown is the guard's. Counters: "time_ratio", the guard's time over the sort's;
// "left_out", the routes the guard leaves out.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <stdexcept>

#include "mirelo/mirelorestapi/ip/route_guard.h"

namespace {

using namespace mirelo;
using mirelorestapi::GuardedKind;
using mirelorestapi::GuardedNetwork;
using netaddr::Ipv4Network;

// Prefixes of `shortest` to 32 bits anywhere in the address space.
std::vector<Ipv4Network> RandomPrefixes(std::size_t count, int shortest, uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<uint32_t> addresses;
  std::uniform_int_distribution<int> lengths(shortest, 32);
  std::vector<Ipv4Network> networks(count);
  for (Ipv4Network& network : networks) {
    const int length = lengths(random);
    network = {addresses(random) & (UINT32_MAX << (32 - length)), length};
  }
  return networks;
}

// A server first, then the router's networks: gateways and direct networks, mostly narrow.
std::vector<GuardedNetwork> GuardedNetworks(std::size_t count) {
  std::vector<GuardedNetwork> guarded{{{0xCB007107, 32}, GuardedKind::VpnServer}};  // 203.0.113.7
  for (const Ipv4Network& network : RandomPrefixes(count - 1, 20, 7))
    guarded.push_back({network, GuardedKind::RouterNetwork});
  return guarded;
}

bool ByAddressThenLength(const Ipv4Network& left, const Ipv4Network& right) {
  return left.address != right.address ? left.address < right.address : left.length < right.length;
}

double Seconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_RouteGuard(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  const std::vector<Ipv4Network> routes = RandomPrefixes(size, 16, 3);
  const std::vector<GuardedNetwork> guarded = GuardedNetworks(size);
  operation::NullProgress quiet;
  const operation::OperationContext ctx(quiet);
  double sorting = 0;
  double guarding = 0;
  std::size_t leftOut = 0;
  for (auto _ : state) {
    sorting += Seconds([&] {
      std::vector<Ipv4Network> sorted = routes;
      std::sort(sorted.begin(), sorted.end(), ByAddressThenLength);
      benchmark::DoNotOptimize(sorted.data());
    });
    const double guardRun = Seconds([&] {
      Result<mirelorestapi::GuardSplit> split = mirelorestapi::SplitGuarded(routes, guarded, ctx);
      if (split.error) throw std::runtime_error(split.error.Text());
      leftOut = split.value.leftOut.size();
    });
    state.SetIterationTime(guardRun);
    guarding += guardRun;
  }
  state.counters["time_ratio"] = guarding / sorting;
  state.counters["left_out"] = static_cast<double>(leftOut);
}

}  // namespace

BENCHMARK(BM_RouteGuard)
    ->ArgNames({"routes"})
    ->Arg(10'000)
    ->Arg(50'000)
    ->Arg(100'000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
