#pragma once
// A signed-in HTTP client for the simulator's own tests.

#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "tools/router-sim/digest.h"
#include "tools/router-sim/router_sim.h"

namespace router_sim_test {

inline router_sim::Options TestOptions() {
  router_sim::Options options;
  options.password = "secret";
  return options;
}

// The JSON body of a reply; null without a reply, discarded when the body is not JSON.
inline nlohmann::json ParseBody(const httplib::Result& reply) {
  return reply ? nlohmann::json::parse(reply->body, nullptr, false) : nlohmann::json();
}

class SimClient {
 public:
  explicit SimClient(const router_sim::RouterSim& sim) : client_("127.0.0.1", sim.Port()) {
    client_.set_keep_alive(true);
    client_.set_tcp_nodelay(true);  // request headers and body go out in two writes
  }

  // GET /auth, then POST /auth with the answer; returns the POST's status (0 without a reply).
  int SignIn(const std::string& login = "admin", const std::string& password = "secret") {
    auto challenge = client_.Get("/auth");
    if (!challenge || challenge->status != 401) return challenge ? challenge->status : 0;
    std::string set_cookie = challenge->get_header_value("Set-Cookie");
    cookie_ = set_cookie.substr(0, set_cookie.find(';'));
    std::string answer = router_sim::AuthAnswer(login, challenge->get_header_value("X-NDM-Realm"), password,
                                                challenge->get_header_value("X-NDM-Challenge"));
    auto reply = Post("/auth", nlohmann::json{{"login", login}, {"password", answer}}.dump());
    return reply ? reply->status : 0;
  }

  httplib::Result Get(const std::string& path) { return client_.Get(path.c_str(), Headers()); }
  httplib::Result Post(const std::string& path, const std::string& body) {
    return client_.Post(path.c_str(), Headers(), body, "application/json");
  }
  nlohmann::json GetJson(const std::string& path) { return ParseBody(Get(path)); }
  // Sends the commands as one batch; returns the reply array (null when there was no JSON reply).
  nlohmann::json Batch(const std::vector<std::string>& commands) {
    nlohmann::json body = nlohmann::json::array();
    for (const auto& command : commands) body.push_back({{"parse", command}});
    return ParseBody(Post("/rci/", body.dump()));
  }
  // Imports a .conf as the router's page does; returns the reply object.
  nlohmann::json Import(const std::string& conf, const std::string& filename) {
    nlohmann::json body = {{"import", router_sim::Base64Encode(conf)}, {"name", ""}, {"filename", filename}};
    return ParseBody(Post("/rci/interface/wireguard/import", body.dump()));
  }
  const std::string& cookie() const { return cookie_; }
  httplib::Client& raw() { return client_; }

 private:
  httplib::Headers Headers() const {
    return cookie_.empty() ? httplib::Headers{} : httplib::Headers{{"Cookie", cookie_}};
  }

  httplib::Client client_;
  std::string cookie_;
};

// A started simulator with Wireguard0 added and a signed-in client.
class SignedInSimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sim_.AddInterface(router_sim::RouterSim::SampleWireguard(0));
    ASSERT_GT(sim_.Start(), 0);
    client_.emplace(sim_);
    ASSERT_EQ(client_->SignIn(), 200);
  }
  router_sim::RouterSim sim_{TestOptions()};
  std::optional<SimClient> client_;
};

// The first status entry of the n-th element of a batch reply.
inline nlohmann::json FirstStatus(const nlohmann::json& reply, size_t n) {
  return reply.at(n)["parse"]["status"].at(0);
}

}  // namespace router_sim_test
