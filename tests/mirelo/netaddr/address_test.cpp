/*
 * Checks which texts read as IP addresses and prefixes, and when these have an IPv4 form. Both
 * parsers return an optional that is empty for a refused text; the object inside can be asked for
 * its IPv4 form, itself an optional. A table row with true and an empty last field is therefore an
 * IPv6 text without such a form.
 */
#include <gtest/gtest.h>

#include "mirelo/netaddr/prefix.h"

namespace mirelo::netaddr {
namespace {

struct AddressCase {
  const char* text;
  bool parses;
  std::optional<uint32_t> ipv4;  // the 4-byte form, when there is one
};

class ParseAddressTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(ParseAddressTest, ReadsOnlyWellFormedAddresses) {
  const AddressCase& c = GetParam();
  const std::optional<Address> address = ParseAddress(c.text);
  ASSERT_EQ(address.has_value(), c.parses);
  if (address) {
    // Compares two optionals, so an address without a 4-byte form must return an empty one and not
    // zero, which is the value of 0.0.0.0.
    EXPECT_EQ(address->Ipv4(), c.ipv4);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ParseAddressTest,
    ::testing::Values(AddressCase{"1.2.3.4", true, 0x01020304}, AddressCase{"0.0.0.0", true, 0},
                      AddressCase{"255.255.255.255", true, 0xFFFFFFFF}, AddressCase{"01.2.3.4", false, {}},
                      AddressCase{"1.2.3.00", false, {}}, AddressCase{"1.2.3.256", false, {}},
                      AddressCase{"1.2.3", false, {}}, AddressCase{"1.2.3.4.5", false, {}},
                      AddressCase{"1..2.3", false, {}}, AddressCase{"1.2.3.", false, {}},
                      AddressCase{" 1.2.3.4", false, {}}, AddressCase{"1.2.3.4 ", false, {}},
                      AddressCase{"1,2,3,4", false, {}}, AddressCase{"", false, {}},
                      AddressCase{"::", true, {}}, AddressCase{"::1", true, {}},
                      AddressCase{"::ffff:1.2.3.4", true, 0x01020304},
                      AddressCase{"::FFFF:0102:0304", true, 0x01020304}, AddressCase{"::1.2.3.4", true, {}},
                      AddressCase{"1:2:3:4:5:6:7:8", true, {}}, AddressCase{"1:2:3:4:5:6:1.2.3.4", true, {}},
                      AddressCase{"1:2:3:4:5:6:7::", true, {}}, AddressCase{"1:2:3:4:5:6:7:8:9", false, {}},
                      AddressCase{"1:2:3:4:5:6:7:8::", false, {}},
                      AddressCase{"1:2:3:4:5:6:7:1.2.3.4", false, {}}, AddressCase{"1::2::3", false, {}},
                      AddressCase{"12345::", false, {}}, AddressCase{":1", false, {}},
                      AddressCase{"1:", false, {}}, AddressCase{"g::", false, {}},
                      AddressCase{"::ffff:01.2.3.4", false, {}}, AddressCase{"fe80::1%eth0", false, {}}));

struct PrefixCase {
  const char* text;
  bool parses;
  std::optional<Ipv4Network> network;  // the IPv4 form, when there is one
};

class ParsePrefixTest : public ::testing::TestWithParam<PrefixCase> {};

TEST_P(ParsePrefixTest, ClearsHostBitsAndFindsTheIpv4Form) {
  const PrefixCase& c = GetParam();
  const std::optional<Prefix> prefix = ParsePrefix(c.text);
  ASSERT_EQ(prefix.has_value(), c.parses);
  if (prefix) {
    EXPECT_EQ(prefix->AsIpv4Network(), c.network);
  }
}

// The mapped form has 96 bits before the IPv4 part, so /104 becomes 104 - 96 = 8, while /88 is too
// wide and has no IPv4 form. A length may have a leading zero, an address may not.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParsePrefixTest,
    ::testing::Values(PrefixCase{"10.0.0.0/8", true, Ipv4Network{0x0A000000, 8}},
                      PrefixCase{"10.1.2.3/8", true, Ipv4Network{0x0A000000, 8}},
                      PrefixCase{"10.1.2.3/31", true, Ipv4Network{0x0A010202, 31}},
                      PrefixCase{"1.2.3.4/32", true, Ipv4Network{0x01020304, 32}},
                      PrefixCase{"1.2.3.4/0", true, Ipv4Network{0, 0}},
                      PrefixCase{"10.0.0.0/08", true, Ipv4Network{0x0A000000, 8}},
                      PrefixCase{"10.0.0.0/33", false, {}}, PrefixCase{"10.0.0.0/", false, {}},
                      PrefixCase{"10.0.0.0", false, {}}, PrefixCase{"10.0.0.0/8/9", false, {}},
                      PrefixCase{"10.0.0.0/-8", false, {}}, PrefixCase{"010.0.0.0/8", false, {}},
                      PrefixCase{"::ffff:10.0.0.0/104", true, Ipv4Network{0x0A000000, 8}},
                      PrefixCase{"::ffff:10.0.0.0/88", true, {}}, PrefixCase{"2001:db8::/32", true, {}},
                      PrefixCase{"2001:db8::/129", false, {}}, PrefixCase{"fe80::%eth0/64", false, {}}));

}  // namespace
}  // namespace mirelo::netaddr
