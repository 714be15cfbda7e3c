// Ten thousand new routes from a route-list file, end to end against the in-process router simulator
// over loopback: reading the routing table, planning, and 201 batch requests of at most 50 commands.
// The baseline is the bare transport of the same 10,001 commands in the same run, so the ratio shows
// what reading and checking the list adds to sending it.

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <stdexcept>

#include "mirelo/mirelorestapi/common/keenetic_common.h"
#include "mirelo/mirelorestapi/ip/keenetic_ip.h"
#include "tests/support/temp_directory.h"
#include "tools/router-sim/router_sim.h"

namespace {

using namespace mirelo;

constexpr int kRoutes = 10'000;
constexpr const char* kTunnel = "Wireguard0";
constexpr const char* kPassword = "bench password";

// The route's /24 network: 10.0.0.0, 10.0.1.0, ...
std::string Network(int route) {
  return "10." + std::to_string(route / 256) + "." + std::to_string(route % 256) + ".0";
}

std::string RouteLine(int route) {
  return "route ADD " + Network(route) + " MASK 255.255.255.0 0.0.0.0\r\n";
}

// A signed-in simulator with one tunnel, HOME in a temporary directory for the cookie file, the
// route-list file of the run, and a session whose progress goes nowhere, so that no console line
// mixes with the report.
class BenchRouter {
 public:
  BenchRouter() : sim_(Options()) {
    if (sim_.Start("127.0.0.1", 0) <= 0) throw std::runtime_error("the router simulator did not start");
    session_ = std::make_unique<mirelorestapi::RouterSession>(
        config::RouterSettings{.URL = sim_.BaseUrl(), .Login = "admin", .Password = kPassword});
    std::ofstream file(RouteFile(), std::ios::binary);
    for (int route = 0; route < kRoutes; ++route) file << RouteLine(route);
  }

  // A router with no user routes, signed in, and no routing table stored.
  void Fresh() {
    sim_.Reset(true);
    sim_.AddInterface(router_sim::RouterSim::SampleWireguard(0));
    session_->Cache().SetRoutes(nullptr);
    if (Error error = Common().Auth()) throw std::runtime_error(error.Text());
  }

  mirelorestapi::keeneticCommon Common() { return {*session_, operation::OperationContext(quiet_)}; }
  mirelorestapi::keeneticIp Ip() { return {*session_, operation::OperationContext(quiet_)}; }
  std::string RouteFile() const { return home_.Path() + "/routes.bat"; }
  std::size_t Routes() const { return sim_.UserRoutes().size(); }

 private:
  static router_sim::Options Options() {
    router_sim::Options options;
    options.password = kPassword;
    return options;
  }

  testing::ScopedHome home_;
  router_sim::RouterSim sim_;
  operation::NullProgress quiet_;
  std::unique_ptr<mirelorestapi::RouterSession> session_;
};

BenchRouter& Router() {
  static BenchRouter router;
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
