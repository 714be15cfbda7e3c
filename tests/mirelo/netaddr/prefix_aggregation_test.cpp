#include "mirelo/netaddr/prefix_aggregation.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bitset>
#include <random>

namespace mirelo::netaddr {
namespace {

using ::testing::ElementsAreArray;

constexpr uint32_t kTen = 0x0A000000;  // 10.0.0.0

Ipv4Network Net(uint32_t offset, int length) {
  return {kTen + offset, length};
}

struct AggregationCase {
  const char* name;
  std::vector<Ipv4Network> input;
  std::vector<Ipv4Network> expected;
};

class AggregateExactTable : public ::testing::TestWithParam<AggregationCase> {};

TEST_P(AggregateExactTable, CoversTheSameAddressesWithFewestNetworks) {
  // ElementsAreArray compares the order too, so the output must match the expected networks one by
  // one.
  EXPECT_THAT(AggregateExact(GetParam().input), ElementsAreArray(GetParam().expected));
}

// Networks merge when they are the two halves of one parent. In MergesRepeatedly the /26 networks
// at 128 and 192 first make the /25 at 128, which then joins the /25 at 0 into the /24.
INSTANTIATE_TEST_SUITE_P(
    Cases, AggregateExactTable,
    ::testing::Values(
        AggregationCase{"Empty", {}, {}},
        AggregationCase{"SiblingsMerge", {Net(0, 25), Net(128, 25)}, {Net(0, 24)}},
        AggregationCase{"MergesRepeatedly", {Net(0, 25), Net(128, 26), Net(192, 26)}, {Net(0, 24)}},
        AggregationCase{"MergesAcrossInputOrder", {Net(192, 26), Net(0, 25), Net(128, 26)}, {Net(0, 24)}},
        // Neighbours that are not halves of one parent stay apart: merging them would widen.
        AggregationCase{
            "NeighboursOfDifferentParentsStay", {Net(128, 25), Net(256, 25)}, {Net(128, 25), Net(256, 25)}},
        AggregationCase{"LoneHalfIsNotWidened", {Net(0, 25)}, {Net(0, 25)}},
        AggregationCase{"ContainedAndDuplicatesDropped",
                        {Net(0, 16), Net(256, 24), Net(0, 16), Net(5, 32)},
                        {Net(0, 16)}},
        AggregationCase{"HostRoutesMerge", {Net(0, 32), Net(1, 32), Net(2, 32), Net(3, 32)}, {Net(0, 30)}},
        // Never the default route: it would take the tunnel's own traffic too.
        AggregationCase{"HalvesOfTheWholeSpaceStay", {{0, 1}, {0x80000000, 1}}, {{0, 1}, {0x80000000, 1}}},
        AggregationCase{"QuartersStopAtHalves",
                        {{0, 2}, {0x40000000, 2}, {0x80000000, 2}, {0xC0000000, 2}},
                        {{0, 1}, {0x80000000, 1}}}),
    [](const ::testing::TestParamInfo<AggregationCase>& param) { return std::string(param.param.name); });

// The addresses of 10.0.0.0/24 the networks cover, one bit each; the inputs below stay inside it.
std::bitset<256> AddressesOf(const std::vector<Ipv4Network>& networks) {
  std::bitset<256> covered;
  for (const Ipv4Network& network : networks) {
    for (uint32_t address = network.address; address <= network.Last(); ++address)
      covered.set(address - kTen);
  }
  return covered;
}

bool NoTwoMergeable(const std::vector<Ipv4Network>& networks) {
  for (std::size_t i = 0; i < networks.size(); ++i) {
    for (std::size_t j = 0; j < networks.size(); ++j) {
      if (i == j) continue;
      const Ipv4Network& a = networks[i];
      const Ipv4Network& b = networks[j];
      // Catches nested and duplicate networks.
      if (a.Contains(b.address) && a.length <= b.length) return false;
      // Halves of one parent differ in just their last network bit: for two /25 that is 1 << 7, or
      // 128. Length 1 is exempt, as merging there would give the default route.
      if (a.length == b.length && a.length > 1 && (a.address ^ b.address) == (uint32_t{1} << (32 - a.length)))
        return false;
    }
  }
  return true;
}

TEST(AggregateExact, RandomSetsKeepTheirAddressesAndLeaveNothingToMerge) {
  // The fixed seed makes a failing round come up again on the next run.
  std::mt19937 random(13);
  std::uniform_int_distribution<int> lengths(24, 32);
  std::uniform_int_distribution<uint32_t> offsets(0, 255);
  std::uniform_int_distribution<int> sizes(0, 40);
  for (int round = 0; round < 2000; ++round) {
    std::vector<Ipv4Network> input;
    for (int n = sizes(random); n > 0; --n) {
      const int length = lengths(random);
      // Shifting a 32-bit value by 32 is undefined, hence the separate case for /32. For a /26 the
      // mask is 63, which turns offset 200 into 192.
      const uint32_t hostMask = length >= 32 ? 0 : (UINT32_MAX >> length);
      input.push_back({(kTen + offsets(random)) & ~hostMask, length});
    }
    const std::vector<Ipv4Network> output = AggregateExact(input);
    ASSERT_EQ(AddressesOf(output), AddressesOf(input)) << "round " << round;
    ASSERT_TRUE(NoTwoMergeable(output)) << "round " << round;
    ASSERT_TRUE(std::is_sorted(output.begin(), output.end(), [](const Ipv4Network& a, const Ipv4Network& b) {
      return a.address < b.address;
    }));
  }
}

}  // namespace
}  // namespace mirelo::netaddr
