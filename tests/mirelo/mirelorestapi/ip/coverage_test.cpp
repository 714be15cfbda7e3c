/*
 * Checks the rule that decides whether a listed route is already in the routing table and need not
 * be sent. InterfaceCoverage turns the table entries of one interface into an index, and
 * checkInterfaceContainsRoute converts a network and mask and asks that index. Hand-picked tables
 * fix the special cases, such as the default route, IPv6 and odd masks. A random comparison then
 * holds the index itself to a plain search over all entries.
 */
#include <gtest/gtest.h>

#include <random>

#include "mirelo/mirelorestapi/ip/route_coverage.h"

namespace mirelo::mirelorestapi {
namespace {

using mirelocache::RoutingTable;

constexpr const char* kTunnel = "Wireguard0";

struct CoverageCase {
  const char* description;
  RoutingTable table;
  const char* network;
  const char* mask;
  bool covered;
};

class CoverageTest : public ::testing::TestWithParam<CoverageCase> {};

TEST_P(CoverageTest, CoveredOnlyByALongerOrEqualPrefixOfTheSameInterface) {
  const CoverageCase& c = GetParam();
  const Result<bool> result =
      checkInterfaceContainsRoute(c.network, c.mask, InterfaceCoverage(c.table, kTunnel));
  ASSERT_FALSE(result.error) << result.error.Text();
  EXPECT_EQ(result.value, c.covered) << c.description;
}

INSTANTIATE_TEST_SUITE_P(
    Tables, CoverageTest,
    ::testing::Values(
        CoverageCase{"a narrower table entry leaves most of the range uncovered",
                     {{"10.0.0.0/16", kTunnel}},
                     "10.0.0.0",
                     "255.0.0.0",
                     false},
        CoverageCase{
            "a wider table entry covers", {{"10.0.0.0/8", kTunnel}}, "10.20.0.0", "255.255.0.0", true},
        CoverageCase{"the same prefix covers", {{"10.0.0.0/8", kTunnel}}, "10.0.0.0", "255.0.0.0", true},
        CoverageCase{
            "the same text with host bits covers", {{"10.1.2.3/8", kTunnel}}, "10.1.2.3", "255.0.0.0", true},
        CoverageCase{"a host route covers the same host",
                     {{"1.2.3.4/32", kTunnel}},
                     "1.2.3.4",
                     "255.255.255.255",
                     true},
        CoverageCase{"a neighbour does not cover", {{"10.0.0.0/8", kTunnel}}, "11.0.0.0", "255.0.0.0", false},
        CoverageCase{
            "the default route never covers", {{"0.0.0.0/0", kTunnel}}, "1.2.3.0", "255.255.255.0", false},
        CoverageCase{"another interface's route does not count",
                     {{"10.0.0.0/8", "Wireguard1"}},
                     "10.1.0.0",
                     "255.255.0.0",
                     false},
        CoverageCase{"a destination that does not parse is passed over",
                     {{"not a prefix", kTunnel}, {"10.0.0.0/8", kTunnel}},
                     "10.1.0.0",
                     "255.255.0.0",
                     true},
        CoverageCase{"a nested entry does not hide the one around it",
                     {{"10.5.0.0/24", kTunnel}, {"10.0.0.0/8", kTunnel}, {"10.5.0.0/16", kTunnel}},
                     "10.5.7.0",
                     "255.255.255.0",
                     true},
        CoverageCase{"a non-contiguous mask lists the whole address space",
                     {{"10.0.0.0/8", kTunnel}},
                     "10.0.0.0",
                     "255.0.255.0",
                     false},
        CoverageCase{"an IPv4-mapped destination counts as IPv4",
                     {{"::ffff:10.0.0.0/104", kTunnel}},
                     "10.1.0.0",
                     "255.255.0.0",
                     true},
        CoverageCase{
            "an IPv6 destination never covers", {{"::/0", kTunnel}}, "10.1.0.0", "255.255.0.0", false},
        CoverageCase{"an empty table covers nothing", {}, "10.1.0.0", "255.255.0.0", false}));

TEST(CoverageTest, AnEmptyInterfaceIdMatchesOnlyEntriesWithoutInterface) {
  const RoutingTable table{{"10.0.0.0/8", kTunnel}, {"192.168.0.0/16", ""}};
  const netaddr::CoverageIndex coverage = InterfaceCoverage(table, "");
  EXPECT_FALSE(checkInterfaceContainsRoute("10.1.0.0", "255.255.0.0", coverage).value);
  EXPECT_TRUE(checkInterfaceContainsRoute("192.168.1.0", "255.255.255.0", coverage).value);
}

TEST(CoverageTest, AConversionFailureIsTheError) {
  const netaddr::CoverageIndex coverage = InterfaceCoverage({{"0.0.0.0/8", kTunnel}}, kTunnel);
  // The mask is turned into a length first, so the message shows the bad address with /24 added.
  EXPECT_EQ(checkInterfaceContainsRoute("1,2,3,4", "255.255.255.0", coverage).error.Text(),
            "invalid CIDR address: 1,2,3,4/24");
  // Here the address is fine and the mask fails, which gives the other message and never reaches
  // the lookup.
  EXPECT_EQ(checkInterfaceContainsRoute("1.2.3.4", "255.255.255.00", coverage).error.Text(), "invalid IP");
}

// The index against the plain definition, on many random tables crowded into a small address range
// so that nested, equal and neighbouring networks are common.
TEST(CoverageIndexTest, AgreesWithTheDefinitionOnRandomTables) {
  // A fixed seed repeats the same tables from run to run with the same library, so a reported
  // round and query can be found again.
  std::mt19937 random(20240601);
  std::uniform_int_distribution<uint32_t> address(0x0A000000, 0x0A00FFFF);
  // Length 0 is left out: the plain definition below would let a default route cover everything,
  // while the coverage rule says it never does.
  std::uniform_int_distribution<int> length(8, 32);
  const auto randomNetwork = [&] {
    return netaddr::Prefix(netaddr::Address::FromIpv4(address(random)), length(random))
        .AsIpv4Network()
        .value();
  };
  for (int round = 0; round < 200; ++round) {
    // The size runs from 0 to 40 inclusive, so empty tables are tried as well.
    std::vector<netaddr::Ipv4Network> table(std::uniform_int_distribution<std::size_t>(0, 40)(random));
    for (auto& network : table) network = randomNetwork();
    const netaddr::CoverageIndex index(table);
    for (int query = 0; query < 200; ++query) {
      const netaddr::Ipv4Network listed = randomNetwork();
      const bool expected = std::any_of(table.begin(), table.end(), [&](const netaddr::Ipv4Network& entry) {
        return entry.length <= listed.length && entry.Contains(listed.address);
      });
      ASSERT_EQ(index.Covers(listed), expected) << "round " << round << " query " << query;
    }
  }
}

}  // namespace
}  // namespace mirelo::mirelorestapi
