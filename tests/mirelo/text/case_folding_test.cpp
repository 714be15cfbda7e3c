#include "mirelo/text/case_folding.h"

#include <gtest/gtest.h>

namespace mirelo::text {
namespace {

struct FoldCase {
  const char* left;
  const char* right;
  bool equal;
};

class EqualFoldCases : public ::testing::TestWithParam<FoldCase> {};

TEST_P(EqualFoldCases, ComparesUnderSimpleCaseFolding) {
  const FoldCase& fold = GetParam();
  EXPECT_EQ(EqualFold(fold.left, fold.right), fold.equal) << fold.left << " vs " << fold.right;
  EXPECT_EQ(EqualFold(fold.right, fold.left), fold.equal) << fold.right << " vs " << fold.left;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, EqualFoldCases,
    ::testing::Values(FoldCase{"Wireguard", "wIREGUARD", true}, FoldCase{"Wireguard", "Wireguard0", false},
                      FoldCase{"", "", true},
                      FoldCase{"VPN.Example.NET:51820", "vpn.example.net:51820", true},
                      FoldCase{"abc+/=", "ABC+/=", true}, FoldCase{"a", "b", false},
                      FoldCase{"\u041f\u0440\u0438\u0432\u0435\u0442", "\u043f\u0420\u0418\u0412\u0415\u0422",
                               true},
                      FoldCase{"K", "\u212a", true},         // Kelvin sign
                      FoldCase{"\u03c2", "\u03a3", true},    // final sigma and capital sigma
                      FoldCase{"\u00df", "\u1e9e", true},    // sharp s and its capital
                      FoldCase{"\u0131", "i", false},        // dotless i has no simple folding
                      FoldCase{"\u0130", "i", false},        // nor has dotted capital I
                      FoldCase{"\u00c5", "\u212b", true},    // Angstrom sign
                      FoldCase{"\x80", "\xff", true},        // invalid bytes both read as U+FFFD
                      FoldCase{"\u13a0", "\uab70", true}));  // Cherokee folds to upper case

TEST(SimpleFold, MapsAlternatingRunsAndLeavesOthers) {
  EXPECT_EQ(SimpleFold(U'\u0100'), U'\u0101');
  EXPECT_EQ(SimpleFold(U'\u0101'), U'\u0101');
  EXPECT_EQ(SimpleFold(U'Z'), U'z');
  EXPECT_EQ(SimpleFold(U'['), U'[');
  EXPECT_EQ(SimpleFold(U'\U0001E900'), U'\U0001E922');  // Adlam, the last run
  EXPECT_EQ(SimpleFold(U'\U0010FFFF'), U'\U0010FFFF');
}

}  // namespace
}  // namespace mirelo::text
