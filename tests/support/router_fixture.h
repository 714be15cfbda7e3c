#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/support/temp_directory.h"
#include "tools/router-sim/router_sim.h"

namespace mirelo::testing {

inline constexpr const char* kTestLogin = "admin";
inline constexpr const char* kTestPassword = "correct horse";

// Faults for the next `count` requests matching the method and path prefix (-1: every one).
router_sim::Fault ReplyFault(const std::string& method, const std::string& path, int status, const std::string& body,
                             int count = 1);
router_sim::Fault DropFault(const std::string& method, const std::string& path, int count);

// A router simulator on 127.0.0.1:<free port> with the router settings pointed at it and HOME in a
// temporary directory, so every test starts with no cookie file and a router of its own.
class RouterFixture : public ::testing::Test {
 protected:
  RouterFixture();
  ~RouterFixture() override;

  // Sets the router settings to the simulator's address with the given credentials.
  void UseCredentials(const std::string& login, const std::string& password);
  // Signs in through the library and fails the test when that does not work.
  void SignIn();
  // What the function wrote to the standard output stream.
  static std::string CaptureStdout(const std::function<void()>& write);
  // Requests the simulator received on a path, in order.
  std::vector<router_sim::RecordedRequest> RequestsTo(const std::string& method, const std::string& path) const;
  // How many commands each batch sent to the router carried, in order.
  std::vector<std::size_t> BatchSizes() const;

  ScopedHome home_;
  router_sim::RouterSim sim_;
};

}  // namespace mirelo::testing
