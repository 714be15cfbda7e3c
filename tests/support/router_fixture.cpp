/*
 * Runs a router simulator for each test and points the router settings at it, so the library's
 * services talk to a local server whose received requests can be read back. The fault builders
 * describe how that simulator should misbehave for matching requests. SignIn() clears the record
 * once it is done, so RequestsTo() and BatchSizes() then report only what the test itself caused.
 */
#include "tests/support/router_fixture.h"

#include <nlohmann/json.hpp>

namespace mirelo::testing {

namespace {

router_sim::Options SimulatorOptions(router_sim::Options options) {
  options.login = kTestLogin;
  options.password = kTestPassword;
  return options;
}

router_sim::Fault FaultFor(const std::string& method, const std::string& path, int count) {
  router_sim::Fault fault;
  fault.method = method;
  fault.path_prefix = path;
  fault.count = count;
  return fault;
}

}  // namespace

router_sim::Fault ReplyFault(const std::string& method, const std::string& path, int status,
                             const std::string& body, int count) {
  router_sim::Fault fault = FaultFor(method, path, count);
  fault.status = status;
  fault.body = body;
  return fault;
}

router_sim::Fault DropFault(const std::string& method, const std::string& path, int count) {
  router_sim::Fault fault = FaultFor(method, path, count);
  fault.close_connection = true;
  return fault;
}

RouterFixture::RouterFixture() : RouterFixture(router_sim::Options()) {}

RouterFixture::RouterFixture(router_sim::Options options) : sim_(SimulatorOptions(std::move(options))) {
  // Throws because GoogleTest's ASSERT_ macros cannot be used in a constructor. The settings are
  // filled in only afterwards, since the simulator's address depends on the free port chosen here.
  if (sim_.Start("127.0.0.1", 0) <= 0) throw std::runtime_error("the router simulator did not start");
  UseCredentials(kTestLogin, kTestPassword);
}

RouterFixture::~RouterFixture() {
  sim_.Stop();
}

void RouterFixture::UseCredentials(const std::string& login, const std::string& password) {
  settings_.URL = sim_.BaseUrl();
  settings_.Login = login;
  settings_.Password = password;
}

void RouterFixture::SignIn() {
  // A failing ASSERT_ returns from the lambda only, so the capture is still ended and the caller
  // goes on running.
  CaptureStdout([this] {
    const Error error = Common().Auth();
    ASSERT_FALSE(error) << error.Text();
  });
  sim_.ClearRequests();
}

// GoogleTest allows one capture at a time, so `write` must not call this or SignIn().
std::string RouterFixture::CaptureStdout(const std::function<void()>& write) {
  ::testing::internal::CaptureStdout();
  write();
  return ::testing::internal::GetCapturedStdout();
}

std::vector<router_sim::RecordedRequest> RouterFixture::RequestsTo(const std::string& method,
                                                                   const std::string& path) const {
  std::vector<router_sim::RecordedRequest> matching;
  for (const auto& request : sim_.Requests()) {
    // The whole path must match here, while a fault matches by prefix.
    if (request.method == method && request.path == path) matching.push_back(request);
  }
  return matching;
}

std::vector<std::size_t> RouterFixture::BatchSizes() const {
  std::vector<std::size_t> sizes;
  for (const auto& request : RequestsTo("POST", "/rci/"))
    sizes.push_back(nlohmann::json::parse(request.body).size());
  return sizes;
}

}  // namespace mirelo::testing
