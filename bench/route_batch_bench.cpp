// Ten thousand new routes from a route-list file, end to end against the in-process router simulator
// over loopback: reading the routing table, planning, and 201 batch requests of at most 50 commands.
// The baseline is the bare transport of the same 10,001 commands in the same run, so the ratio shows
// what reading and checking the list adds to sending it.

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <stdexcept>

#include "bench/support/bench_router.h"
#include "mirelo/mirelorestapi/common/keenetic_common.h"
#include "mirelo/mirelorestapi/ip/keenetic_ip.h"
#include "tools/router-sim/router_sim.h"

namespace {

using namespace mirelo;

constexpr int kRoutes = 10'000;
constexpr const char* kTunnel = "Wireguard0";

// The route's /24 network: 10.0.0.0, 10.0.1.0, ...
std::string Network(int route) {
  return "10." + std::to_string(route / 256) + "." + std::to_string(route % 256) + ".0";
}

std::string RouteLine(int route) {
  return "route ADD " + Network(route) + " MASK 255.255.255.0 0.0.0.0\r\n";
}

// The shared router, with the route-list file of the run.
class BatchRouter : public bench::BenchRouter {
 public:
  BatchRouter() {
    std::ofstream file(RouteFile(), std::ios::binary);
    for (int route = 0; route < kRoutes; ++route) file << RouteLine(route);
  }
  mirelorestapi::keeneticIp Ip() { return {Session(), Quiet()}; }
  std::string RouteFile() const { return File("routes.bat"); }
  std::size_t Routes() { return Sim().UserRoutes().size(); }
};

BatchRouter& Router() {
  static BatchRouter router;
  return router;
}

void BM_AddRoutesFromBatFile(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Router().Fresh();
    state.ResumeTiming();
    const Error error = Router().Ip().AddRoutesFromBatFile(Router().RouteFile(), kTunnel);
    if (error) state.SkipWithError(error.Text().c_str());
  }
  state.counters["routes_on_router"] = static_cast<double>(Router().Routes());
}

void BM_PostTheSameCommandsDirectly(benchmark::State& state) {
  std::vector<mirelorestapimodels::ParseRequest> commands;
  for (int route = 0; route < kRoutes; ++route) {
    commands.push_back({"ip route " + Network(route) + " 255.255.255.0 " + kTunnel + " auto"});
  }
  commands = mirelorestapi::keeneticCommon::EnsureSaveConfigAtEnd(std::move(commands));
  for (auto _ : state) {
    state.PauseTiming();
    Router().Fresh();
    state.ResumeTiming();
    const Error error = Router().Common().ExecutePostParse(commands).error;
    if (error) state.SkipWithError(error.Text().c_str());
  }
  state.counters["routes_on_router"] = static_cast<double>(Router().Routes());
}

}  // namespace

BENCHMARK(BM_AddRoutesFromBatFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PostTheSameCommandsDirectly)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

BENCHMARK_MAIN();
