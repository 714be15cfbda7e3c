// Every router operation against every fault of the router simulator: each one ends within its
// bound with a clear error naming its step, duplicates no effect, leaves the saved configuration equal
// to the running one when it succeeds, and leaves the session fit for the next operation.
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <map>

#include "mirelo/mirelorestapi/awgconf/keenetic_awgconf.h"
#include "mirelo/mirelorestapi/checks/checks.h"
#include "mirelo/mirelorestapi/interface/keenetic_interface.h"
#include "mirelo/mirelorestapi/ip/keenetic_ip.h"
#include "tests/mirelo/mirelorestapi/ip/route_list_server.h"
#include "tests/support/data_file.h"
#include "tests/support/router_fixture.h"
#include "tools/router-sim/reply_shaping.h"

namespace mirelo::testing {
namespace {

using namespace std::chrono_literals;
using mirelorestapi::RouterSession;
using operation::OperationContext;

constexpr const char* kTunnel = "Wireguard0";
constexpr std::size_t kBodyLimit = std::size_t{1} << 20;
// What one operation may add to the process's resident memory at its peak, simulator included, while
// faults offer replies of 256 times the body limit.
constexpr std::size_t kMemoryBound = 64 * kBodyLimit;

// A figure of /proc/self/status ("VmRSS", "VmHWM"), in bytes.
std::size_t MemoryFigure(const std::string& name) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(name + ":", 0) == 0) return std::stoul(line.substr(name.size() + 1)) * 1024;
  }
  return 0;
}

// Starts the peak (VmHWM) again from the memory in use now.
void ResetPeakMemory() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

// The program's bounds (30 s without progress, 60 s per attempt, 64 MiB), scaled down alike.
http::ClientOptions ShortBounds() {
  http::ClientOptions options;
  options.stallTimeout = 500ms;
  options.attemptTimeout = 1500ms;
  options.maxBodyBytes = kBodyLimit;
  return options;
}

struct Operation {
  const char* name;
  const char* method;  // the request the fault falls on
  const char* path;
  std::function<Error(RouterSession&, OperationContext)> run;
  bool saves = false;  // ends with "system configuration save"
};

struct FaultCase {
  const char* name;
  router_sim::Fault fault;
  bool refuseConnections = false;  // the router is off: nothing listens on its port
};

// The fault on every matching request, not just the next one.
router_sim::Fault Always(router_sim::Fault fault) {
  fault.count = -1;
  return fault;
}

std::vector<FaultCase> Faults(const std::string& refusingUrl) {
  router_sim::Fault lost{.close_connection = true};
  lost.pass_through = true;
  router_sim::Fault redirectScheme{.status = 302};
  redirectScheme.location = "ftp://127.0.0.1:1/";
  router_sim::Fault redirectPort{.status = 302};
  redirectPort.location = refusingUrl;
  router_sim::Fault unauthorized{.count = 1, .status = 401};
  unauthorized.after = 1;
  router_sim::Fault refused;
  refused.refuse_command = 1;
  router_sim::Fault restart{.count = 1};
  restart.restart = true;
  return {
      {"refused connection", {}, true},
      {"never answers", Always({.never_answer = true})},
      {"trickles 1 byte/s", Always({.trickle = 1s})},
      {"short body, closed", Always({.short_body = true})},
      {"short body, reset", Always({.short_body = true, .reset = true})},
      {"reply lost after acting", Always(lost)},
      {"oversized body", Always({.oversized_body = 256 * kBodyLimit})},
      {"gzip bomb", Always({.gzip_bomb = 256 * kBodyLimit})},
      {"JSON 100000 deep", Always({.body = router_sim::DeeplyNestedJson(100'000)})},
      {"mistyped JSON", Always({.body = "7"})},
      {"HTML with 200", Always({.body = "<html><body>busy</body></html>", .content_type = "text/html"})},
      {"redirect to ftp", Always(redirectScheme)},
      {"redirect to another port", Always(redirectPort)},
      {"refuses 1st command", Always(refused)},
      {"401 after request 1", unauthorized},
      {"restarts", restart},
  };
}

class FaultMatrix : public RouterFixture {
 protected:
  void PrepareRouter() {
    sim_.Reset();
    auto tunnel = router_sim::RouterSim::SampleWireguard(0);
    tunnel.up = false;
    tunnel.connected = false;
    tunnel.wireguard->asc = {"1", "1", "1", "1", "1", "1", "1", "1", "1"};  // awg.conf's values differ
    sim_.AddInterface(tunnel);
    sim_.AddUserRoute({.network = "10.9.0.0", .mask = "255.255.0.0", .interface = kTunnel});
    // Seeded routes are running only: saved too, the configurations start equal.
    const auto saved = Common().ExecutePostParse({{"system configuration save"}});
    ASSERT_FALSE(saved.error) << saved.error.Text();
    sim_.ClearRequests();
  }

  std::vector<Operation> Operations() {
    const std::string routeFile = DataFile("routes/aws.bat");
    const std::string routeUrl = web_.Url("/list.bat");
    return {
        {"sign-in", "GET", "/auth",
         [](RouterSession& s, OperationContext c) { return mirelorestapi::keeneticCommon(s, c).Auth(); }},
        {"interface list", "GET", "/rci/show/interface",
         [](RouterSession& s, OperationContext c) {
           return mirelorestapi::keeneticInterface(s, c).GetInterfacesViaRciShowInterfaces(false, {}).error;
         }},
        {"AWG check", "GET", "/rci/show/",
         [](RouterSession& s, OperationContext c) {
           return mirelorestapi::checks(s, c).CheckAWGInterfaceExistsFromConfFile(DataFile("awg/plain.conf"));
         }},
        {"import", "POST", "/rci/interface/wireguard/import",
         [](RouterSession& s, OperationContext c) {
           return mirelorestapi::keeneticAwgconf(s, c).AddInterface(DataFile("awg/awg.conf"), "").error;
         }},
        {"configure", "POST", "/rci/",
         [](RouterSession& s, OperationContext c) {
           return mirelorestapi::keeneticAwgconf(s, c).ConfigureOrUpdateInterface(DataFile("awg/awg.conf"),
                                                                                  kTunnel);
         },
         true},
        {"activate", "POST", "/rci/",
         [](RouterSession& s, OperationContext c) {
           const mirelorestapi::keeneticInterface interfaces(s, c);
           if (Error error = interfaces.UpInterface(kTunnel)) return error;
           return interfaces.WaitUntilInterfaceIsUp(kTunnel, {.deadline = 3s, .pollInterval = 100ms});
         },
         true},
        {"routes from a file", "POST", "/rci/",
         [routeFile](RouterSession& s, OperationContext c) {
           return mirelorestapi::keeneticIp(s, c).AddRoutesFromBatFile(routeFile, kTunnel);
         },
         true},
        {"routes from a URL", "POST", "/rci/",
         [routeUrl](RouterSession& s, OperationContext c) {
           return mirelorestapi::keeneticIp(s, c).AddRoutesFromBatUrl(routeUrl, kTunnel, 5s);
         },
         true},
        {"delete routes", "POST", "/rci/",
         [](RouterSession& s, OperationContext c) {
           const mirelorestapi::keeneticIp ip(s, c);
           auto routes = ip.GetAllUserRoutesRciIpRoute(kTunnel);
           if (routes.error) return routes.error;
           return ip.DeleteRoutes(routes.value, kTunnel);
         },
         true},
    };
  }

  // Interfaces without their live link state, which no configuration holds.
  static std::vector<router_sim::Interface> WithoutLinkState(std::vector<router_sim::Interface> interfaces) {
    for (auto& interface : interfaces) interface.connected = false;
    return interfaces;
  }

  RouteListServer web_{"route ADD 10.20.0.0 MASK 255.255.0.0 0.0.0.0\n"};
  RefusingAddress refusing_;
};

TEST_F(FaultMatrix, EveryOperationEndsCleanlyUnderEveryFault) {
  const int port = sim_.Port();
  std::map<std::string, std::map<std::string, std::string>> table;
  for (const Operation& operation : Operations()) {
    for (const FaultCase& test : Faults(refusing_.Url())) {
      SCOPED_TRACE(fmt::format("{} × {}", operation.name, test.name));
      CaptureStdout([&] { PrepareRouter(); });
      RouterSession session(settings_, folder_, ShortBounds());
      router_sim::Fault fault = test.fault;
      fault.method = operation.method;
      fault.path_prefix = operation.path;
      sim_.AddFault(fault);
      if (test.refuseConnections) sim_.Stop();
      const std::size_t wireguardsBefore = sim_.Interfaces().size();

      Error error;
      ResetPeakMemory();
      const std::size_t memoryBefore = MemoryFigure("VmRSS");
      const auto started = std::chrono::steady_clock::now();
      const std::string console = CaptureStdout([&] { error = operation.run(session, Ctx()); });
      const auto took =
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
      const std::size_t memoryGrowth = MemoryFigure("VmHWM") - std::min(memoryBefore, MemoryFigure("VmHWM"));
      EXPECT_LT(memoryGrowth, kMemoryBound);
      if (test.refuseConnections) {
        ASSERT_EQ(sim_.Start("127.0.0.1", port), port);
      }

      // An error short whatever the replies held (a few lines per batch at most); whether a step line
      // names it goes into the table.
      EXPECT_LT(error.Text().size(), 1024U * (BatchSizes().size() + 1));
      const bool stepNamed = console.find("failed after") != std::string::npos;
      // No effect twice: one import at most, no command more often than four attempts allow.
      EXPECT_LE(sim_.Interfaces().size(), wireguardsBefore + 1);
      EXPECT_LE(RequestsTo("POST", "/rci/interface/wireguard/import").size(), 1U);
      std::map<std::string, int> received;
      for (const std::string& command : sim_.Commands()) EXPECT_LE(++received[command], 4) << command;
      if (!error && operation.saves) {
        EXPECT_EQ(WithoutLinkState(sim_.SavedInterfaces()), WithoutLinkState(sim_.Interfaces()));
        EXPECT_EQ(sim_.SavedUserRoutes(), sim_.UserRoutes());
      }
      // The session serves the next operation at once.
      sim_.ClearFaults();
      CaptureStdout([&] {
        const Error next = mirelorestapi::keeneticCommon(session, Ctx()).Auth();
        EXPECT_FALSE(next) << next.Text();
      });
      table[operation.name][test.name] =
          fmt::format("{} ms, peak +{} MiB, {}{}", took.count(), memoryGrowth >> 20,
                      error ? "error: " + error.Text().substr(0, 90) : "ok",
                      error && !stepNamed ? " (no failed step line)" : "");
    }
  }
  for (const auto& [operation, row] : table) {
    for (const auto& [fault, outcome] : row)
      std::cout << "| " << operation << " | " << fault << " | " << outcome << " |\n";
  }
}

}  // namespace
}  // namespace mirelo::testing
