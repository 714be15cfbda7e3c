// WireGuard import: a readable .conf becomes the next WireguardN; an unreadable one is refused.

#include <gtest/gtest.h>

#include "tests/tools/router-sim/sim_client.h"

namespace router_sim_test {
namespace {

// Keys are well-formed 32-byte values made for this test; they open nothing.
constexpr const char* kConf = R"(# exported
[Interface]
PrivateKey = yAnz5TF+lXXJte14tji3zlMNq+hd2rYUIgJBgB3fBmk=
Address = 10.9.0.2/24, fd00::2/64
ListenPort = 51821
Jc = 4
Jmin = 40
Jmax = 70
S1 = 0
S2 = 0
H1 = 111-222
H2 = 2
H3 = 3
H4 = 4

[Peer]
PublicKey = xTIBA5rboUvnH4htodjb6e697QjLERt1NAB4mZqp8Dg=
PresharedKey = FpCyhws9cxwWoV4xELtfJvjJN+zQVRPISllRWgeopVE=
Endpoint = vpn.example.net:51820
AllowedIPs = 0.0.0.0/0, ::/0
PersistentKeepalive = 25
)";

class SimImportTest : public SignedInSimTest {
 protected:
  nlohmann::json Import(const std::string& conf, const std::string& filename) {
    return client_->Import(conf, filename);
  }
};

TEST_F(SimImportTest, CreatesTheNextWireguardDownWithoutGlobalInRunningAndSaved) {
  sim_.SetVersionField("release", "5.01.C.3.0-0");  // the file's H1 range needs 5.01.A.3 or later
  auto reply = Import(kConf, "office.conf");
  EXPECT_EQ(reply,
            nlohmann::json::parse(R"({"intersects":"","created":"Wireguard1","status":[{"status":"message",
      "code":"75507472","ident":"Wireguard::Interface","message":"\"Wireguard1\": imported settings."}]})"));

  auto shown = client_->GetJson("/rci/show/interface/Wireguard1");
  EXPECT_EQ(shown["type"], "Wireguard");
  EXPECT_EQ(shown["description"], "office");
  EXPECT_EQ(shown["state"], "down");
  EXPECT_EQ(shown["global"], false);
  EXPECT_EQ(shown["address"], "10.9.0.2");
  EXPECT_EQ(shown["mask"], "255.255.255.0");

  auto saved = client_->GetJson("/rci/show/sc/interface/Wireguard1");
  EXPECT_EQ(saved["ip"]["address"]["address"], "10.9.0.2");
  EXPECT_EQ(saved["wireguard"]["asc"]["h1"], "111-222");
  EXPECT_EQ(saved["wireguard"]["asc"]["jmin"], "40");
  const auto& peer = saved["wireguard"]["peer"][0];
  EXPECT_EQ(peer["key"], "xTIBA5rboUvnH4htodjb6e697QjLERt1NAB4mZqp8Dg=");
  EXPECT_EQ(peer["endpoint"]["address"], "vpn.example.net:51820");
  EXPECT_EQ(peer["keepalive-interval"]["interval"], 25);
  EXPECT_EQ(peer["allow-ips"], nlohmann::json::parse(R"([{"address":"0.0.0.0","mask":"0.0.0.0"}])"));
  EXPECT_EQ(saved["down"], true);
  EXPECT_EQ(sim_.SaveCount(), 0);  // importing writes both configurations without a save
}

TEST_F(SimImportTest, PlainWireguardFileGetsTheStandardAscValues) {
  std::string plain = kConf;
  // Cuts everything from the Jc line up to [Peer], that is, the lines Jc to H4. This relies on
  // kConf keeping them together at the end of the [Interface] section; a key placed among them
  // would vanish as well.
  plain.erase(plain.find("Jc ="), plain.find("[Peer]") - plain.find("Jc ="));
  Import(plain, "plain.conf");
  EXPECT_EQ(sim_.GetInterface("Wireguard1")->wireguard->asc, router_sim::Asc::PlainWireguard());
}

TEST_F(SimImportTest, UnreadableFilesCreateNothing) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"not an ini file at all", "no [Interface] section"},
      {"[Interface]\nAddress = 10.0.0.2/32\n", "missing or invalid private key"},
      {"[Interface]\nPrivateKey = yAnz5TF+lXXJte14tji3zlMNq+hd2rYUIgJBgB3fBmk=\n", "no IPv4 address"},
      {"[Interface]\nPrivateKey = yAnz5TF+lXXJte14tji3zlMNq+hd2rYUIgJBgB3fBmk=\nAddress = "
       "10.0.0.2/32\n[Peer]\nPublicKey = short\n",
       "invalid peer public key"},
  };
  for (const auto& [conf, reason] : cases) {
    SCOPED_TRACE(reason);
    auto reply = Import(conf, "bad.conf");
    EXPECT_EQ(reply["created"], "");
    EXPECT_EQ(reply["status"][0]["status"], "error");
    EXPECT_EQ(reply["status"][0]["message"], "unable to import configuration: " + reason + ".");
  }
  auto not_base64 =
      client_->Post("/rci/interface/wireguard/import", R"({"import":"***","name":"","filename":"x.conf"})");
  ASSERT_TRUE(not_base64);
  EXPECT_EQ(nlohmann::json::parse(not_base64->body)["created"], "");
  EXPECT_FALSE(sim_.GetInterface("Wireguard1").has_value());
}

}  // namespace
}  // namespace router_sim_test
