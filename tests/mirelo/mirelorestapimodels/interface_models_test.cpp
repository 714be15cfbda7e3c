/*
 * Checks how JSON replies decode into the interface and WireGuard models, and how the import
 * request is written out as JSON. The decoding tests pass a literal body to DecodeJson, which
 * returns a value next to an error that tests true on failure. Tests that expect success assert on
 * the error first and read the value only afterwards; those that expect failure look at the error
 * alone. Absent members leave defaults, while a member of an unsupported JSON type is an error.
 * The tests share no mutable state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "mirelo/mirelorestapimodels/json_reading.h"
#include "mirelo/mirelorestapimodels/rci_show_interface.h"
#include "mirelo/mirelorestapimodels/rci_show_sc_interface.h"
#include "mirelo/mirelorestapimodels/wireguard_import.h"

namespace mirelo::mirelorestapimodels {
namespace {

// Shaped like a real reply: members the model does not list (uptime as a number on one interface
// and as a string on another, mtu, traits, a wireguard record) are passed over.
constexpr const char* kShowInterface = R"({
  "GigabitEthernet1": {"id": "GigabitEthernet1", "index": 1, "type": "GigabitEthernet", "description": "ISP",
    "traits": ["Ip"], "link": "up", "connected": "yes", "state": "up", "mtu": 1500, "address": "198.51.100.23",
    "uptime": 86400, "global": true, "defaultgw": true},
  "Wireguard0": {"id": "Wireguard0", "type": "Wireguard", "description": "VPN", "link": "down",
    "connected": "no", "state": "up", "uptime": "0", "wireguard": {"public-key": "k", "peer": []}},
  "0": {"id": "GigabitEthernet0/0", "type": "Port"}
})";

TEST(RciShowInterfaceModel, ReadsARealShapedReply) {
  auto decoded = DecodeJson<RciShowInterfaces>(kShowInterface);
  // ASSERT stops the test here, so a failed decoding shows its own error text instead of an
  // exception from at() on a missing key further down.
  ASSERT_FALSE(decoded.error) << decoded.error.Text();
  ASSERT_EQ(decoded.value.size(), 3u);
  const RciShowInterface& isp = decoded.value.at("GigabitEthernet1");
  EXPECT_EQ(isp.Type, "GigabitEthernet");
  EXPECT_EQ(isp.Connected, "yes");
  EXPECT_EQ(isp.Address, "198.51.100.23");
  EXPECT_TRUE(isp.DefaultGw);
  const RciShowInterface& vpn = decoded.value.at("Wireguard0");
  EXPECT_EQ(vpn.Link, "down");
  // Wireguard0 has no defaultgw member, so this checks the default as well as the absence of an
  // error.
  EXPECT_FALSE(vpn.DefaultGw);
  // The map key and the id member are separate: the entry is found under "0" while its Id reads
  // "GigabitEthernet0/0".
  EXPECT_EQ(decoded.value.at("0").Id, "GigabitEthernet0/0");
  EXPECT_EQ(decoded.value.at("0").State, "");
}

TEST(RciShowScInterfaceModel, ReadsTheSavedWireguardConfiguration) {
  auto decoded = DecodeJson<RciShowScInterface>(R"({"description": "vpn",
    "ip": {"address": {"address": "10.8.0.2", "mask": "255.255.255.255"}, "mtu": "1420", "global": {"order": 2}},
    "wireguard": {"listen-port": {"port": 51820},
      "peer": [{"key": "PK", "comment": "c", "preshared-key": "psk", "endpoint": {"address": "vpn.example.net:51820"},
                "keepalive-interval": {"interval": 25}, "allow-ips": [{"address": "0.0.0.0", "mask": "0.0.0.0"}]}],
      "asc": {"jc": "4", "jmin": "10", "jmax": "50", "s1": "1", "s2": "2", "h1": "1", "h2": "2", "h3": "3",
              "h4": "111111111-222222222", "s3": "0"}},
    "up": true})");
  ASSERT_FALSE(decoded.error) << decoded.error.Text();
  const RciShowScInterface& configuration = decoded.value;
  EXPECT_EQ(configuration.IP.Address.Address, "10.8.0.2");
  const Asc& asc = configuration.Wireguard.Asc;
  // Comparing whole lists prints all the values on a mismatch. The h4 range stays one text, with
  // its dash, and is not split into two numbers.
  EXPECT_EQ(
      (std::vector<std::string>{asc.Jc, asc.Jmin, asc.Jmax, asc.S1, asc.S2, asc.H1, asc.H2, asc.H3, asc.H4}),
      (std::vector<std::string>{"4", "10", "50", "1", "2", "1", "2", "3", "111111111-222222222"}));
  // The size must be asserted before front(), which is undefined on an empty vector.
  ASSERT_EQ(configuration.Wireguard.Peer.size(), 1u);
  const Peer& peer = configuration.Wireguard.Peer.front();
  EXPECT_EQ(peer.Key, "PK");
  EXPECT_EQ(peer.Comment, "c");
  EXPECT_EQ(peer.PresharedKey, "psk");
  EXPECT_EQ(peer.Endpoint.Address, "vpn.example.net:51820");
  EXPECT_EQ(peer.KeepaliveInterval.Interval, 25);
  ASSERT_EQ(peer.AllowIps.size(), 1u);
  EXPECT_EQ(peer.AllowIps.front().Mask, "0.0.0.0");
}

// Some firmware reports the AWG values as JSON numbers: each reads as its decimal text, so it compares
// with a file's value as a string would.
TEST(RciShowScInterfaceModel, AscValuesReadAsTextsFromStringsOrNumbers) {
  // The inputs sit on the edges of the conversion: the number 5 becomes "5" while the string "05"
  // keeps its zero, 4294967295 does not fit a signed 32-bit integer, and -1 must keep its sign.
  auto decoded = DecodeJson<Asc>(R"({"jc": 5, "jmin": "05", "jmax": 4294967295, "s1": 0, "s2": -1,
    "h1": 1, "h2": "2-3", "s3": 15, "s4": "16", "i1": "<b 0x01><r 16>", "i5": ""})");
  ASSERT_FALSE(decoded.error) << decoded.error.Text();
  const Asc& asc = decoded.value;
  // h3 and i2 are absent from the body and i5 is an empty string; all three read as "", so the
  // model does not tell absent from empty.
  EXPECT_EQ((std::vector<std::string>{asc.Jc, asc.Jmin, asc.Jmax, asc.S1, asc.S2, asc.H1, asc.H2, asc.H3,
                                      asc.S3, asc.S4, asc.I1, asc.I2, asc.I5}),
            (std::vector<std::string>{"5", "05", "4294967295", "0", "-1", "1", "2-3", "", "15", "16",
                                      "<b 0x01><r 16>", "", ""}));
}

TEST(RciShowScInterfaceModel, MissingMembersLeaveFieldsEmpty) {
  // A null entry still gets its key in the map, with default fields; if it were dropped,
  // at("Null") below would throw.
  auto decoded =
      DecodeJson<RciShowScInterfaces>(R"({"Bridge0": {"ip": {"address": {"dhcp": true}}}, "Null": null})");
  ASSERT_FALSE(decoded.error) << decoded.error.Text();
  EXPECT_EQ(decoded.value.at("Bridge0").IP.Address.Address, "");
  EXPECT_TRUE(decoded.value.at("Bridge0").Wireguard.Peer.empty());
  EXPECT_EQ(decoded.value.at("Null").Description, "");
}

// A member of the wrong JSON type fails the whole decoding, as does a body that is not JSON.
struct BadReply {
  const char* what;
  const char* body;
};

class ScInterfaceBadReply : public ::testing::TestWithParam<BadReply> {};

TEST_P(ScInterfaceBadReply, FailsDecoding) {
  // Decodes the whole name map, which is why the bodies wrap their faulty record in an outer "W"
  // entry.
  auto decoded = DecodeJson<RciShowScInterfaces>(GetParam().body);
  EXPECT_TRUE(decoded.error) << GetParam().what;
}

// Each body has a single fault, so a failure points at one check. 9223372036854775808 is 2^63, one
// more than a signed 64-bit integer holds; an unchecked conversion would turn it negative instead
// of failing. Cases are numbered by position, so inserting one in the middle renumbers those after
// it.
INSTANTIATE_TEST_SUITE_P(
    WrongTypes, ScInterfaceBadReply,
    ::testing::Values(
        BadReply{"asc value as a fraction", R"({"W": {"wireguard": {"asc": {"jc": 4.5}}}})"},
        BadReply{"asc value as a list", R"({"W": {"wireguard": {"asc": {"i1": ["<t>"]}}}})"},
        BadReply{"number outside asc", R"({"W": {"description": 4}})"},
        BadReply{"peer list as an object", R"({"W": {"wireguard": {"peer": {"key": "k"}}}})"},
        BadReply{"keepalive as a string",
                 R"({"W": {"wireguard": {"peer": [{"keepalive-interval": {"interval": "25"}}]}}})"},
        BadReply{"keepalive as a fraction",
                 R"({"W": {"wireguard": {"peer": [{"keepalive-interval": {"interval": 25.5}}]}}})"},
        BadReply{
            "keepalive past the signed range",
            R"({"W": {"wireguard": {"peer": [{"keepalive-interval": {"interval": 9223372036854775808}}]}}})"},
        BadReply{"address record as a string", R"({"W": {"ip": {"address": "dhcp"}}})"},
        BadReply{"entry as a list", R"({"W": []})"}, BadReply{"not JSON", "<html>"},
        BadReply{"a list instead of the name map", "[]"}));

TEST(RciShowInterfaceModel, WrongTypesFailDecoding) {
  EXPECT_TRUE(DecodeJson<RciShowInterfaces>(R"({"W": {"connected": true}})").error);
  EXPECT_TRUE(DecodeJson<RciShowInterfaces>(R"({"W": {"defaultgw": "yes"}})").error);
  EXPECT_TRUE(DecodeJson<RciShowInterfaces>(R"({"W": {"id": 7}})").error);
  const auto notJson = DecodeJson<RciShowInterface>("not json");
  // The JSON parser's own message has to survive into Text(), not just the fact that decoding
  // failed.
  EXPECT_NE(notJson.error.Text().find("parse error"), std::string::npos) << notJson.error.Text();
}

TEST(ImportModel, SendsMembersInOrder) {
  // ordered_json keeps the order in which members are inserted; plain nlohmann::json would sort
  // them as filename, import, name. The empty name is still sent as "" rather than left out.
  const nlohmann::ordered_json body(Import{"QUJD", "", "x.conf"});
  EXPECT_EQ(body.dump(), R"({"import":"QUJD","name":"","filename":"x.conf"})");
}

TEST(CreatedInterfaceModel, ReadsIdAndStatusEntries) {
  auto decoded = DecodeJson<CreatedInterface>(
      R"({"intersects": "", "created": "Wireguard3", "status": [{"status": "message", "code": "75507472",
          "ident": "Wireguard::Interface", "message": "\"Wireguard3\": imported settings."}]})");
  ASSERT_FALSE(decoded.error) << decoded.error.Text();
  EXPECT_EQ(decoded.value.Created, "Wireguard3");
  ASSERT_EQ(decoded.value.Status.size(), 1u);
  EXPECT_EQ(decoded.value.Status.front().Code, "75507472");
  // Unlike the asc values, created accepts no number in place of a string.
  EXPECT_TRUE(DecodeJson<CreatedInterface>(R"({"created": 3})").error);
}

}  // namespace
}  // namespace mirelo::mirelorestapimodels
