/*
 * Runs the checks that precede a configure step against a simulated router: whether an interface
 * id is given and known, and whether the connection described in an AWG configuration file is
 * already set up. Each test fills the simulator with interfaces or faults, calls a check, and
 * compares the error text, the captured console output and the requests the simulator recorded.
 * The interface list stays in the session after it is fetched, so the outcome of a check can
 * depend on what was fetched before it and on what was added since.
 */
#include "mirelo/mirelorestapi/checks/checks.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "mirelo/config/router_settings.h"
#include "mirelo/mirelorestapi/interface/keenetic_interface.h"
#include "tests/mirelo/mirelorestapi/interface/interface_fixture.h"

namespace mirelo::mirelorestapi {
namespace {

using mirelo::testing::kAwgAddress;
using mirelo::testing::kAwgEndpoint;
using mirelo::testing::kAwgPeerKey;
using mirelo::testing::ReplyFault;
using ::testing::HasSubstr;

// Adds to the interface fixture a way to run the configuration file check and to build files that
// differ from awg.conf in chosen lines.
class ChecksTest : public mirelo::testing::InterfaceFixture {
 protected:
  // Returns the check's error and leaves its console text in output_. An error is the answer "this
  // connection exists" as well as a real failure, so tests that care which one it was compare the
  // text.
  Error CheckConf(const std::string& path) {
    Error error;
    output_ = CaptureStdout([&] { error = Checks().CheckAWGInterfaceExistsFromConfFile(path); });
    return error;
  }

  static std::string ExistsMessage(const std::string& id) {
    return "wireguard connection from the config file already exists with the following id: " + id +
           "\n\nUse configure-awg command instead with --interface-id " + id + " flag";
  }

  // awg.conf with its peer and interface parts replaced.
  std::string Conf(const std::string& interfaceLines, const std::string& peerLines) const {
    // The private key is fixed because it plays no part in the match. peerLines may itself contain
    // "\n[Peer]\n", which opens a second peer section in the same file.
    return WriteConf("variant.conf",
                     "[Interface]\nPrivateKey = yAup8SN+mJEFao15oed8vzBId+xv2aVTQvLJtJ7mBbs=\n" +
                         interfaceLines + "\n[Peer]\n" + peerLines + "\n");
  }

  // Console text of the latest CheckConf call; the next call replaces it.
  std::string output_;
};

TEST_F(ChecksTest, InterfaceExistsComparesIdsExactly) {
  Error error;
  const std::string output =
      CaptureStdout([&] { error = Checks().CheckInterfaceExists("GigabitEthernet0/0"); });
  EXPECT_FALSE(error) << error.Text();
  EXPECT_THAT(output, HasSubstr("Fetching interfaces completed"));
  // The check fetched the list itself and left it in the session cache for later checks.
  EXPECT_TRUE(Session().Cache().Interfaces());

  // Case matters for interface ids, unlike the peer key and the endpoint in the configuration file
  // check.
  CaptureStdout([&] { error = Checks().CheckInterfaceExists("bridge0"); });
  EXPECT_EQ(error.Text(),
            "keenetic router doesn't have interface with id 'bridge0'. Verify that you specified correct ID");
  // Ids are matched, not the names the list is keyed by.
  CaptureStdout([&] { error = Checks().CheckInterfaceExists("0"); });
  EXPECT_TRUE(error);
}

TEST_F(ChecksTest, InterfaceExistsPassesAFetchErrorOn) {
  // The status is 200 and the array is cut short, so the error can come only from reading the
  // body.
  sim_.AddFault(ReplyFault("GET", "/rci/show/interface", 200, "[1, 2"));
  Error error;
  CaptureStdout([&] { error = Checks().CheckInterfaceExists("Bridge0"); });
  EXPECT_THAT(error.Text(), HasSubstr("parse error"));
}

TEST_F(ChecksTest, EmptyInterfaceIdFailsWithoutRequest) {
  EXPECT_EQ(Checks().CheckInterfaceId("").Text(), "no interface id given: nothing was sent");
  // "x" passes because this check looks only for an empty id; whether the router has such an
  // interface is left to CheckInterfaceExists.
  EXPECT_FALSE(Checks().CheckInterfaceId("x"));
  EXPECT_TRUE(sim_.Requests().empty());
}

TEST_F(ChecksTest, FindsTheConnectionIgnoringCase) {
  // Wireguard0 is a second candidate that must not match; the message has to name Wireguard7.
  sim_.AddInterface(router_sim::RouterSim::SampleWireguard(0));
  auto existing = AwgConfConnection(7);
  existing.wireguard->peers.front().public_key = "XTIBA5RBOUVNH4HTODJB6E697QJLERT1NAB4MZQP8DG=";
  existing.wireguard->peers.front().endpoint = "VPN.Example.NET:51820";
  sim_.AddInterface(existing);

  EXPECT_EQ(CheckConf(DataFile("awg.conf")).Text(), ExistsMessage("Wireguard7"));
  EXPECT_THAT(output_, HasSubstr("Fetching interfaces completed"));
  // Only the WireGuard interfaces' saved configurations were asked for, in one request.
  EXPECT_EQ(RequestsTo("GET", "/rci/show/sc/interface").size(), 1u);
}

TEST_F(ChecksTest, PassesWhenAnyOfTheThreeDiffers) {
  sim_.AddInterface(AwgConfConnection(1));
  const std::string address = std::string("Address = ") + kAwgAddress + "/32";
  const std::string endpoint = std::string("Endpoint = ") + kAwgEndpoint;
  const std::string key = std::string("PublicKey = ") + kAwgPeerKey;
  // The starting point: address, peer key and endpoint all match, so the connection is found. Each
  // of the next three files changes one of them and must pass.
  EXPECT_TRUE(CheckConf(Conf(address, key + "\n" + endpoint)));
  EXPECT_FALSE(CheckConf(Conf("Address = 10.8.0.3/32", key + "\n" + endpoint)));
  // Only the port differs, 51821 instead of 51820, so the endpoint is compared together with its
  // port.
  EXPECT_FALSE(CheckConf(Conf(address, key + "\nEndpoint = vpn.example.net:51821")));
  EXPECT_FALSE(CheckConf(Conf(address, "PublicKey = other=\n" + endpoint)));
  // The address counts only up to its "/", and a bare address works as well.
  EXPECT_TRUE(CheckConf(Conf(std::string("Address = ") + kAwgAddress, key + "\n" + endpoint)));
}

TEST_F(ChecksTest, TheLastPeerSectionCounts) {
  sim_.AddInterface(AwgConfConnection(1));
  const std::string matching = std::string("PublicKey = ") + kAwgPeerKey + "\nEndpoint = " + kAwgEndpoint;
  const std::string other = "PublicKey = other=\nEndpoint = other.example.net:1";
  const std::string address = std::string("Address = ") + kAwgAddress;
  // The same two peers in both orders: the connection is found when the matching one comes last,
  // and the check passes when it comes first.
  EXPECT_TRUE(CheckConf(Conf(address, other + "\n[Peer]\n" + matching)));
  EXPECT_FALSE(CheckConf(Conf(address, matching + "\n[Peer]\n" + other)));
}

TEST_F(ChecksTest, WithoutWireguardInterfacesEveryConfigurationIsExamined) {
  auto other = AwgConfConnection(1);
  // The id stays Wireguard1 while the type changes, so no interface has the WireGuard type. The
  // check then falls back to all saved configurations and still finds the match.
  other.type = "OpkgTun";
  sim_.AddInterface(other);
  EXPECT_EQ(CheckConf(DataFile("awg.conf")).Text(), ExistsMessage("Wireguard1"));
}

TEST_F(ChecksTest, UsesTheStoredListWhenThereIsOne) {
  sim_.AddInterface(router_sim::RouterSim::SampleWireguard(0));
  // Stores a list that holds Wireguard0 but not yet Wireguard1. A failing ASSERT inside the lambda
  // leaves the lambda, not the test.
  CaptureStdout([this] { ASSERT_FALSE(Interfaces().GetInterfacesViaRciShowInterfaces(false, {}).error); });
  sim_.AddInterface(AwgConfConnection(1));
  // Empties the record so that the count below covers the check alone, not the fetch that stored
  // the list.
  sim_.ClearRequests();

  // Wireguard1 came after the list was stored, so it is not among the candidates.
  EXPECT_FALSE(CheckConf(DataFile("awg.conf")));
  EXPECT_TRUE(RequestsTo("GET", "/rci/show/interface").empty());
  // A fresh fetch (as the configure step makes) brings it in.
  CaptureStdout([this] { ASSERT_FALSE(Interfaces().GetInterfacesViaRciShowInterfaces(false, {}).error); });
  EXPECT_EQ(CheckConf(DataFile("awg.conf")).Text(), ExistsMessage("Wireguard1"));
}

// One damaged file and the complete error text it must give; what labels the case in a failure
// message.
struct BrokenConf {
  const char* what;
  const char* content;
  const char* error;
};

class ChecksBrokenConf : public ChecksTest, public ::testing::WithParamInterface<BrokenConf> {};

// The router is asked first, then the sections and keys in a fixed order.
TEST_P(ChecksBrokenConf, ReportsTheFirstMissingThing) {
  const Error error = CheckConf(WriteConf("broken.conf", GetParam().content));
  EXPECT_EQ(error.Text(), GetParam().error) << GetParam().what;
  // One request of each kind even though the file is unusable, which shows that the router was
  // asked before the file was judged.
  EXPECT_EQ(RequestsTo("GET", "/rci/show/interface").size(), 1u);
  EXPECT_EQ(RequestsTo("GET", "/rci/show/sc/interface").size(), 1u);
}

// The cases fix the order of the search: section Peer, section Interface, then the keys Address,
// Endpoint and PublicKey. For example, "no Interface" also lacks an Endpoint but reports the
// section, and "no Address" has an empty Peer section but reports Address first. The last two
// files already fail while being parsed, before a section is looked up.
INSTANTIATE_TEST_SUITE_P(
    Files, ChecksBrokenConf,
    ::testing::Values(
        BrokenConf{"neither section", "Address = 1.2.3.4\n", "section \"Peer\" does not exist"},
        BrokenConf{"no Peer", "[Interface]\nAddress = 1.2.3.4\n", "section \"Peer\" does not exist"},
        BrokenConf{"no Interface", "[Peer]\nPublicKey = k\n", "section \"Interface\" does not exist"},
        BrokenConf{"no Address", "[Peer]\n[Interface]\nPublicKey = k\nEndpoint = e",
                   "error when getting key of section \"Interface\": key \"Address\" not exists"},
        BrokenConf{"no Endpoint", "[Peer]\nPublicKey = k\n[Interface]\nAddress = 1.2.3.4",
                   "error when getting key of section \"Peer\": key \"Endpoint\" not exists"},
        BrokenConf{"no PublicKey", "[Peer]\nEndpoint = e:1\n[Interface]\nAddress = 1.2.3.4",
                   "error when getting key of section \"Peer\": key \"PublicKey\" not exists"},
        BrokenConf{"bad line", "[Peer]\nPublicKey k\n", "key-value delimiter not found: PublicKey k"},
        BrokenConf{"not UTF-8", "[Peer]\nPublicKey = \xff\n", "invalid UTF-8 text in line 2"}));

TEST_F(ChecksTest, RouterFailureEndsTheCheckBeforeTheFileIsRead) {
  // The reply is valid JSON, but the entry "W" is a number where an object is expected.
  sim_.AddFault(ReplyFault("GET", "/rci/show/sc/interface", 200, "{\"W\": 1}"));
  const Error error = CheckConf(files_.Path() + "/absent.conf");
  EXPECT_THAT(error.Text(), HasSubstr("type must be object"));
  // The fault was used up by the first call, so this one gets as far as opening the file. The same
  // missing path gave a router error before, hence the file had not been touched then.
  EXPECT_EQ(CheckConf(files_.Path() + "/absent.conf").Text(),
            "open " + files_.Path() + "/absent.conf: No such file or directory");
}

}  // namespace
}  // namespace mirelo::mirelorestapi
