#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "mirelo/config/router_settings.h"
#include "mirelo/mirelorestapi/awgconf/keenetic_awgconf.h"
#include "mirelo/mirelorestapi/checks/checks.h"
#include "mirelo/mirelorestapi/common/current_session.h"
#include "mirelo/mirelorestapi/common/keenetic_common.h"
#include "mirelo/mirelorestapi/interface/keenetic_interface.h"
#include "mirelo/mirelorestapi/ip/keenetic_ip.h"
#include "mirelo/mirelospinner/console_progress.h"
#include "tests/support/scoped_home.h"
#include "tools/router-sim/router_sim.h"

namespace mirelo::testing {

inline constexpr const char* kTestLogin = "admin";
inline constexpr const char* kTestPassword = "correct horse";

// Faults for the next `count` requests matching the method and path prefix (-1: every one).
router_sim::Fault ReplyFault(const std::string& method, const std::string& path, int status,
                             const std::string& body, int count = 1);
router_sim::Fault DropFault(const std::string& method, const std::string& path, int count);

// A router simulator on 127.0.0.1:<free port>, router settings pointed at it and HOME in a temporary
// directory, so every test starts with no cookie file and a router of its own. The services work on
// the session of the current settings (a new one when the settings change, as in the program) and
// print their console lines to standard output.
class RouterFixture : public ::testing::Test {
 protected:
  RouterFixture();
  // A simulator started with these options; the test's login and password replace theirs.
  explicit RouterFixture(router_sim::Options options);
  ~RouterFixture() override;

  // Sets the router settings to the simulator's address with the given credentials.
  void UseCredentials(const std::string& login, const std::string& password);
  // The session of the current settings, and the services on it for one operation.
  mirelorestapi::RouterSession& Session() { return *session_.Use(settings_); }
  operation::OperationContext Ctx() { return operation::OperationContext(console_); }
  mirelorestapi::keeneticCommon Common() { return {Session(), Ctx()}; }
  mirelorestapi::keeneticIp Ip() { return {Session(), Ctx()}; }
  mirelorestapi::keeneticInterface Interfaces() { return {Session(), Ctx()}; }
  mirelorestapi::keeneticAwgconf Awg() { return {Session(), Ctx()}; }
  mirelorestapi::checks Checks() { return {Session(), Ctx()}; }
  // Signs in through the library and fails the test when that does not work.
  void SignIn();
  // What the function wrote to the standard output stream.
  static std::string CaptureStdout(const std::function<void()>& write);
  // Requests the simulator received on a path, in order.
  std::vector<router_sim::RecordedRequest> RequestsTo(const std::string& method,
                                                      const std::string& path) const;
  // How many commands each batch sent to the router carried, in order.
  std::vector<std::size_t> BatchSizes() const;

  ScopedHome home_;
  router_sim::RouterSim sim_;
  config::RouterSettings settings_;
  mirelospinner::ConsoleProgress console_;
  std::shared_ptr<datafolder::DataFolder> folder_ = std::make_shared<datafolder::DataFolder>(home_.Path());
  mirelorestapi::CurrentSession session_{folder_};
};

}  // namespace mirelo::testing
