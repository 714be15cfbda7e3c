#pragma once

#include <chrono>
#include <string>

#include "app/app.h"
#include "tests/support/data_file.h"
#include "tests/support/router_fixture.h"
#include "tests/support/temp_directory.h"

namespace mireloui::testing {

using mirelo::testing::DataFile;

// A router simulator with one tunnel, Wireguard0, and an App (with no router yet) whose activation
// wait is short.
class AppTest : public mirelo::testing::RouterFixture {
 protected:
  static constexpr mirelo::mirelorestapi::InterfaceWait kShortWait{std::chrono::milliseconds(300),
                                                                   std::chrono::milliseconds(20)};
  // An activation that waits for as long as the test needs.
  static constexpr mirelo::mirelorestapi::InterfaceWait kPatientWait{std::chrono::minutes(5),
                                                                     std::chrono::milliseconds(10)};

  AppTest();

  // Connects the App to the simulator (and the fixture's own session too), then forgets the requests.
  void SignIn();
  // The simulator's address with the test login and the given password.
  RouterConfig SimRouter(const std::string& password = mirelo::testing::kTestPassword) const;
  // Adds the tunnel Wireguard<number>, down and with a link that never comes up; returns its record.
  router_sim::Interface AddDeadTunnel(int number);
  // Lets the tunnel connect: an activation waiting for it ends.
  void Connect(router_sim::Interface tunnel);
  // Polls the simulator until it has received the command.
  void AwaitCommand(const std::string& command) const;
  // Runs a method with its console lines kept out of the test output.
  template <typename Call>
  auto Quietly(Call call) {
    decltype(call()) result;
    CaptureStdout([&] { result = call(); });
    return result;
  }

  App app_{kShortWait};
  mirelo::testing::TempDirectory files_;
};

}  // namespace mireloui::testing
