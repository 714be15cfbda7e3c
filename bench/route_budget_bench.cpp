// The route planner on real sizes, each run against exact merging of the same input in the same run:
// both real lists (tests/data/routes/aws.bat, bench/data/ipsum.lst) to 100 and 500 routes, 100,000
// generated prefixes to 1,000 routes and 1,000,000 to 10,000, avoiding the special-purpose ranges.
//
// The time shown is the planner's. Counters: "time_ratio", the planner's time over exact merging's;
// "peak_MiB", the planner's highest heap use above what was held before it started (its input copy
// included); "memory_ratio", that over exact merging's; "before" and "after", the routes of exact
// merging and of the plan; "extra_share", the extra addresses over the listed ones.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <random>
#include <stdexcept>

#include "bench/support/counting_heap.h"
#include "mirelo/mirelorestapi/ip/route_source.h"
#include "mirelo/netaddr/prefix_aggregation.h"
#include "mirelo/netaddr/route_budget.h"
#include "mirelo/platform/files.h"

namespace {

using namespace mirelo;
using netaddr::Ipv4Network;

enum Input : int64_t { kAwsList, kBlockList, kGenerated100k, kGenerated1m };

std::string ReadData(const std::string& path) {
  auto text = platform::ReadWholeFile(std::string(MIRELO_BENCH_DATA_DIR) + "/" + path);
  if (text.error) throw std::runtime_error(text.error.Text());
  return std::move(text.value);
}

// A route file of the route jobs' formats.
std::vector<Ipv4Network> RouteFile(const std::string& path) {
  return mirelorestapi::ParseRouteSource(path, ReadData(path)).routes;
}

// A list of bare "address/length" lines.
std::vector<Ipv4Network> CidrFile(const std::string& path) {
  std::vector<Ipv4Network> networks;
  const std::string text = ReadData(path);
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    if (const auto prefix = netaddr::ParsePrefix(std::string_view(text).substr(start, end - start))) {
      networks.push_back(prefix->AsIpv4Network().value());
    }
    start = end + 1;
  }
  return networks;
}

bool SpecialPurpose(uint32_t address) {
  return std::any_of(netaddr::kSpecialPurposeNetworks.begin(), netaddr::kSpecialPurposeNetworks.end(),
                     [&](const Ipv4Network& network) { return network.Contains(address); });
}

// Prefixes of 22 to 32 bits anywhere in the public address space, as route lists hold them.
std::vector<Ipv4Network> Generated(std::size_t count) {
  std::mt19937 random(static_cast<uint32_t>(count));
  std::uniform_int_distribution<uint32_t> addresses;
  std::uniform_int_distribution<int> lengths(22, 32);
  std::vector<Ipv4Network> networks;
  networks.reserve(count);
  while (networks.size() < count) {
    const int length = lengths(random);
    const Ipv4Network network{addresses(random) & (UINT32_MAX << (32 - length)), length};
    if (!SpecialPurpose(network.address)) networks.push_back(network);
  }
  return networks;
}

const std::vector<Ipv4Network>& Networks(int64_t input) {
  static const std::vector<Ipv4Network> aws = RouteFile("../../tests/data/routes/aws.bat");
  static const std::vector<Ipv4Network> blocks = CidrFile("ipsum.lst");
  static const std::vector<Ipv4Network> generated100k = Generated(100'000);
  static const std::vector<Ipv4Network> generated1m = Generated(1'000'000);
  switch (input) {
    case kAwsList:
      return aws;
    case kBlockList:
      return blocks;
    case kGenerated100k:
      return generated100k;
    default:
      return generated1m;
  }
}

struct Measured {
  double seconds = 0;
  std::size_t peakBytes = 0;
};

Measured Measure(const std::function<void()>& work) {
  const std::size_t before = bench::ResetHeapPeak();
  const auto start = std::chrono::steady_clock::now();
  work();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return {seconds, bench::PeakHeap() - before};
}

void BM_RouteBudget(benchmark::State& state) {
  const std::vector<Ipv4Network>& input = Networks(state.range(0));
  const netaddr::RouteBudgetOptions options{
      static_cast<std::size_t>(state.range(1)),
      {netaddr::kSpecialPurposeNetworks.begin(), netaddr::kSpecialPurposeNetworks.end()}};
  operation::NullProgress quiet;
  const operation::OperationContext ctx(quiet);
  Measured exact;
  Measured planned;
  netaddr::RoutePlanOutcome outcome;
  for (auto _ : state) {
    const Measured exactRun = Measure([&] { benchmark::DoNotOptimize(netaddr::AggregateExact(input)); });
    const Measured planRun = Measure([&] { outcome = netaddr::PlanRouteBudget(input, options, ctx); });
    if (outcome.error) throw std::runtime_error(outcome.error.Text());
    state.SetIterationTime(planRun.seconds);
    exact = {exact.seconds + exactRun.seconds, std::max(exact.peakBytes, exactRun.peakBytes)};
    planned = {planned.seconds + planRun.seconds, std::max(planned.peakBytes, planRun.peakBytes)};
  }
  const netaddr::RoutePlan& plan = outcome.plan;
  state.counters["time_ratio"] = planned.seconds / exact.seconds;
  state.counters["peak_MiB"] = static_cast<double>(planned.peakBytes) / (1 << 20);
  state.counters["memory_ratio"] =
      static_cast<double>(planned.peakBytes) / static_cast<double>(exact.peakBytes);
  state.counters["before"] = static_cast<double>(plan.routesBefore);
  state.counters["after"] = static_cast<double>(plan.RoutesAfter());
  state.counters["extra_share"] =
      static_cast<double>(plan.extraAddresses) / static_cast<double>(plan.listedAddresses);
}

}  // namespace

BENCHMARK(BM_RouteBudget)
    ->ArgNames({"input", "routes"})
    ->Args({kAwsList, 100})
    ->Args({kAwsList, 500})
    ->Args({kBlockList, 100})
    ->Args({kBlockList, 500})
    ->Args({kGenerated100k, 1'000})
    ->Args({kGenerated1m, 10'000})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
