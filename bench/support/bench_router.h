#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "mirelo/mirelorestapi/common/keenetic_common.h"
#include "tests/support/scoped_home.h"
#include "tools/router-sim/router_sim.h"

namespace mirelo::bench {

// A signed-in router simulator with one tunnel, HOME in a temporary directory for the cookie file and
// the run's files, and a session whose progress goes nowhere, so that no console line mixes with the
// report.
class BenchRouter {
 public:
  BenchRouter() : sim_(Options()) {
    if (sim_.Start("127.0.0.1", 0) <= 0) throw std::runtime_error("the router simulator did not start");
    session_ = std::make_unique<mirelorestapi::RouterSession>(
        config::RouterSettings{.URL = sim_.BaseUrl(), .Login = "admin", .Password = kPassword},
        std::make_shared<datafolder::DataFolder>(home_.Path()));
  }

  // A router with no user routes, signed in, and no routing table stored.
  void Fresh() {
    sim_.Reset(true);
    sim_.AddInterface(router_sim::RouterSim::SampleWireguard(0));
    session_->Cache().SetRoutes(nullptr);
    if (Error error = Common().Auth()) throw std::runtime_error(error.Text());
  }

  router_sim::RouterSim& Sim() { return sim_; }
  mirelorestapi::RouterSession& Session() { return *session_; }
  operation::OperationContext Quiet() { return operation::OperationContext(quiet_); }
  mirelorestapi::keeneticCommon Common() { return {*session_, Quiet()}; }
  std::string File(const std::string& name) const { return home_.Path() + "/" + name; }

 private:
  static constexpr const char* kPassword = "bench password";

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

}  // namespace mirelo::bench
