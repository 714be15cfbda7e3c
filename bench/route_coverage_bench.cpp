// How fast a route-list text is read and checked against the interface's routing table: the coverage
// index of the program against the walk that tests every line against every table entry (kept here
// only as the baseline), on synthetic lists and tables of growing size and on a real block list.
//
// Counters: items_per_second counts lines; the indexed runs also report "peak_per_text", the text's
// size plus the highest extra heap use during the operation, divided by the text's size.

#include <benchmark/benchmark.h>

#include <map>
#include <random>

#include "bench/support/counting_heap.h"
#include "mirelo/mirelorestapi/ip/route_conversion.h"
#include "mirelo/mirelorestapi/ip/route_coverage.h"
#include "mirelo/mirelorestapi/ip/route_list.h"
#include "mirelo/mirelorestapi/ip/route_pattern.h"
#include "mirelo/platform/files.h"

namespace {

using mirelo::Result;
using mirelo::mirelocache::RoutingTable;
using namespace mirelo::mirelorestapi;

constexpr const char* kTunnel = "Wireguard0";

std::string DottedIpv4(uint32_t value) {
  return fmt::format("{}.{}.{}.{}", value >> 24, (value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
}

uint32_t MaskOf(int length) {
  return length == 0 ? 0 : UINT32_MAX << (32 - length);
}

std::string RouteLineText(uint32_t network, int length) {
  return fmt::format("route ADD {} MASK {} 0.0.0.0\r\n", DottedIpv4(network & MaskOf(length)),
                     DottedIpv4(MaskOf(length)));
}

// A table as routers grow it: mostly /24 to /32 routes of the tunnel, some wider ones, every tenth entry
// of another interface.
RoutingTable SyntheticTable(std::size_t entries, std::mt19937& random) {
  std::uniform_int_distribution<uint32_t> address;
  std::uniform_int_distribution<int> length(14, 32);
  RoutingTable table;
  table.reserve(entries + 1);
  table.push_back({"0.0.0.0/0", kTunnel});
  for (std::size_t entry = 0; entry < entries; ++entry) {
    const int bits = std::max(length(random), 24 - static_cast<int>(entry % 3) * 4);
    table.push_back({fmt::format("{}/{}", DottedIpv4(address(random) & MaskOf(bits)), bits),
                     entry % 10 == 9 ? "Wireguard1" : kTunnel});
  }
  return table;
}

// A route list of which about a third lies inside the table's networks.
std::string SyntheticRouteList(std::size_t lines, const RoutingTable& table, std::mt19937& random) {
  std::uniform_int_distribution<uint32_t> address;
  std::uniform_int_distribution<int> length(16, 32);
  std::uniform_int_distribution<std::size_t> entry(1, table.size() - 1);
  std::string text;
  text.reserve(lines * 48);
  for (std::size_t line = 0; line < lines; ++line) {
    uint32_t network = address(random);
    if (line % 3 == 0) {
      const auto prefix =
          mirelo::netaddr::ParsePrefix(table[entry(random)].Destination)->AsIpv4Network().value();
      network = prefix.address | (network & ~MaskOf(prefix.length));
    }
    text += RouteLineText(network, length(random));
  }
  return text;
}

struct Workload {
  RoutingTable table;
  std::string text;
};

const Workload& SyntheticWorkload(std::size_t lines, std::size_t entries) {
  static std::map<std::pair<std::size_t, std::size_t>, Workload> made;
  auto& workload = made[{lines, entries}];
  if (workload.text.empty()) {
    std::mt19937 random(static_cast<uint32_t>(lines * 31 + entries));
    workload.table = SyntheticTable(entries, random);
    workload.text = SyntheticRouteList(lines, workload.table, random);
  }
  return workload;
}

// The real block list as route lines, checked against a table holding every tenth of its own networks.
const Workload& RealWorkload() {
  static const Workload workload = [] {
    Workload made;
    const auto list = mirelo::platform::ReadWholeFile(std::string(MIRELO_BENCH_DATA_DIR) + "/ipsum.lst");
    if (list.error) throw std::runtime_error(list.error.Text());
    std::size_t line = 0;
    ForEachLine(list.value, [&](std::string_view cidr) {
      const auto prefix = mirelo::netaddr::ParsePrefix(cidr);
      if (!prefix) return true;
      const auto network = prefix->AsIpv4Network().value();
      made.text += RouteLineText(network.address, network.length);
      if (line++ % 10 == 0) made.table.push_back({std::string(cidr), kTunnel});
      return true;
    });
    return made;
  }();
  return workload;
}

// The program's way: one coverage index per operation, one lookup per line.
std::size_t PlanWithIndex(const Workload& workload) {
  mirelo::operation::NullProgress quiet;
  const Result<RouteListPlan> plan =
      PlanRoutesFromText(workload.text, kTunnel, InterfaceCoverage(workload.table, kTunnel),
                         mirelo::operation::OperationContext(quiet));
  if (plan.error || plan.value.invalidLines) throw std::runtime_error("the workload has bad lines");
  return plan.value.commands.size();
}

// The baseline: every line against every table entry, each destination parsed again for every line.
bool LiteralWalkCovers(std::string_view network, std::string_view mask, const RoutingTable& table) {
  const Result<int> length = maskToCIDR(mask);
  const std::string cidr = fmt::format("{}/{}", network, length.value);
  const auto listed = ConvertRouteLine(network, mask).value.AsIpv4Network().value();
  for (const auto& entry : table) {
    if (entry.Destination == "0.0.0.0/0" || entry.Interface != kTunnel) continue;
    if (entry.Destination == cidr) return true;
    const auto destination = mirelo::netaddr::ParsePrefix(entry.Destination);
    const auto destinationNetwork = destination ? destination->AsIpv4Network() : std::nullopt;
    if (destinationNetwork && destinationNetwork->Contains(listed.address)) return true;
  }
  return false;
}

std::size_t PlanWithLiteralWalk(const Workload& workload) {
  const RoutePattern pattern;
  std::vector<std::string> commands;
  ForEachLine(workload.text, [&](std::string_view line) {
    const auto route = pattern.Match(line);
    if (route && !LiteralWalkCovers(route->network, route->mask, workload.table)) {
      commands.push_back(fmt::format("ip route {} {} {} auto", route->network, route->mask, kTunnel));
    }
    return true;
  });
  return commands.size();
}

// Lines per second show as items_per_second.
void ReportLines(benchmark::State& state, std::size_t lines) {
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * lines));
}

void RunIndexed(benchmark::State& state, const Workload& workload, std::size_t lines) {
  std::size_t commands = 0;
  const std::size_t before = mirelo::bench::ResetHeapPeak();  // the workloads made so far, this one included
  for (auto _ : state) benchmark::DoNotOptimize(commands = PlanWithIndex(workload));
  const auto extra = static_cast<double>(mirelo::bench::PeakHeap() - before);
  state.counters["peak_per_text"] =
      (extra + static_cast<double>(workload.text.capacity())) / static_cast<double>(workload.text.size());
  state.counters["commands"] = static_cast<double>(commands);
  ReportLines(state, lines);
}

void BM_CoverageIndex(benchmark::State& state) {
  const auto lines = static_cast<std::size_t>(state.range(0));
  RunIndexed(state, SyntheticWorkload(lines, static_cast<std::size_t>(state.range(1))), lines);
}

void BM_LiteralWalk(benchmark::State& state) {
  const auto lines = static_cast<std::size_t>(state.range(0));
  const Workload& workload = SyntheticWorkload(lines, static_cast<std::size_t>(state.range(1)));
  std::size_t commands = 0;
  for (auto _ : state) benchmark::DoNotOptimize(commands = PlanWithLiteralWalk(workload));
  state.counters["commands"] = static_cast<double>(commands);
  ReportLines(state, lines);
}

void BM_RealBlockList(benchmark::State& state) {
  const Workload& workload = RealWorkload();
  RunIndexed(state, workload,
             static_cast<std::size_t>(std::count(workload.text.begin(), workload.text.end(), '\n')));
}

void BM_RealBlockListLiteralWalk(benchmark::State& state) {
  const Workload& workload = RealWorkload();
  for (auto _ : state) benchmark::DoNotOptimize(PlanWithLiteralWalk(workload));
  ReportLines(state, static_cast<std::size_t>(std::count(workload.text.begin(), workload.text.end(), '\n')));
}

}  // namespace

BENCHMARK(BM_CoverageIndex)
    ->ArgsProduct({{1'000, 10'000, 100'000, 1'000'000}, {1'000, 10'000, 100'000}})
    ->Args({20'000, 20'000})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LiteralWalk)
    ->Args({1'000, 1'000})
    ->Args({10'000, 1'000})
    ->Args({1'000, 10'000})
    ->Args({10'000, 10'000})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LiteralWalk)->Args({20'000, 20'000})->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RealBlockList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RealBlockListLiteralWalk)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
