/*
 * Checks that a HOST:PORT text is accepted only for a loopback host and a port in range, and how
 * the parts are stored. A table row whose host is nullptr expects an error; the others compare
 * host, bindHost and port. Further tests pin the error wording and the form of a host in a URL.
 */
#include "mirelo/netaddr/loopback_address.h"

#include <gtest/gtest.h>

namespace mirelo::netaddr {
namespace {

struct LoopbackCase {
  const char* text;
  const char* host;  // nullptr when the text is refused
  const char* bindHost;
  int port;
};

class ParseLoopbackAddressTest : public ::testing::TestWithParam<LoopbackCase> {};

TEST_P(ParseLoopbackAddressTest, AcceptsOnlyLoopbackHostsAndPortsInRange) {
  const LoopbackCase& c = GetParam();
  const Result<LoopbackAddress> parsed = ParseLoopbackAddress(c.text);
  // Returns early so that the null host of a refused text is not compared with a string below.
  if (c.host == nullptr) {
    EXPECT_TRUE(parsed.error) << c.text;
    return;
  }
  ASSERT_FALSE(parsed.error) << parsed.error.Text();
  EXPECT_EQ(parsed.value.host, c.host);
  EXPECT_EQ(parsed.value.bindHost, c.bindHost);
  EXPECT_EQ(parsed.value.port, c.port);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ParseLoopbackAddressTest,
    ::testing::Values(
        LoopbackCase{"127.0.0.1:8080", "127.0.0.1", "127.0.0.1", 8080},
        LoopbackCase{"127.1.2.3:0", "127.1.2.3", "127.1.2.3", 0},
        LoopbackCase{"localhost:65535", "localhost", "127.0.0.1", 65535},
        LoopbackCase{"LocalHost:80", "LocalHost", "127.0.0.1", 80},
        LoopbackCase{"[::1]:8080", "::1", "::1", 8080}, LoopbackCase{"::1:8080", "::1", "::1", 8080},
        LoopbackCase{"[0:0::1]:80", "0:0::1", "::1", 80}, LoopbackCase{"0.0.0.0:8080", nullptr, nullptr, 0},
        LoopbackCase{"192.168.1.1:80", nullptr, nullptr, 0},
        LoopbackCase{"128.0.0.1:80", nullptr, nullptr, 0},
        LoopbackCase{"[::ffff:127.0.0.1]:80", nullptr, nullptr, 0},
        LoopbackCase{"[::]:80", nullptr, nullptr, 0}, LoopbackCase{"example.com:80", nullptr, nullptr, 0},
        LoopbackCase{"127.0.0.01:80", nullptr, nullptr, 0},
        LoopbackCase{"127.0.0.1:65536", nullptr, nullptr, 0},
        LoopbackCase{"127.0.0.1:-1", nullptr, nullptr, 0}, LoopbackCase{"127.0.0.1:80x", nullptr, nullptr, 0},
        LoopbackCase{"127.0.0.1:", nullptr, nullptr, 0}, LoopbackCase{"localhost", nullptr, nullptr, 0},
        LoopbackCase{":80", nullptr, nullptr, 0}, LoopbackCase{"[::1:80", nullptr, nullptr, 0},
        LoopbackCase{"", nullptr, nullptr, 0}));

// Each message quotes the part at fault: the whole text when it has no port, otherwise the port or
// the host without its brackets.
TEST(ParseLoopbackAddress, NamesWhatIsWrong) {
  EXPECT_EQ(ParseLoopbackAddress("localhost").error.Text(), "\"localhost\" is not HOST:PORT");
  EXPECT_EQ(ParseLoopbackAddress("localhost:99999").error.Text(),
            "\"99999\" is not a port number from 0 to 65535");
  EXPECT_EQ(ParseLoopbackAddress("[10.0.0.1]:80").error.Text(),
            "\"10.0.0.1\" is not a loopback address; only 127.x.y.z, localhost or ::1 are served");
}

// An IPv6 host has colons of its own, which would run into the port without brackets.
TEST(LoopbackAddress, BracketsIpv6HostsInUrls) {
  EXPECT_EQ(LoopbackAddress::UrlHost("127.0.0.1"), "127.0.0.1");
  EXPECT_EQ(LoopbackAddress::UrlHost("::1"), "[::1]");
}

}  // namespace
}  // namespace mirelo::netaddr
