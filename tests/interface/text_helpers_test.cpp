/*
 * Checks helpers that compare, vet and escape text: caseless comparison by simple folding, the
 * test that a value may stand as one word in a router command, and the encoding of a URL path
 * segment. They are called as plain functions, with no fixture and no state kept between cases.
 * The folding pairs come from a table, the rest are single calls.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mirelo/mirelorestapi/interface/case_folding.h"
#include "mirelo/mirelorestapi/interface/command_text.h"

namespace mirelo::mirelorestapi {
namespace {

struct FoldCase {
  const char* left;
  const char* right;
  bool equal;
};

class EqualFoldCases : public ::testing::TestWithParam<FoldCase> {};

TEST_P(EqualFoldCases, ComparesUnderSimpleCaseFolding) {
  const FoldCase& fold = GetParam();
  // Both orders are checked because the answer must not depend on which side is folded: "K"
  // against the Kelvin sign has to agree with the Kelvin sign against "K".
  EXPECT_EQ(EqualFold(fold.left, fold.right), fold.equal) << fold.left << " vs " << fold.right;
  EXPECT_EQ(EqualFold(fold.right, fold.left), fold.equal) << fold.right << " vs " << fold.left;
}

// Equal texts may differ in byte length: "K" is one byte in UTF-8 and the Kelvin sign three, so a
// comparison of lengths or of bytes in step would fail here.
INSTANTIATE_TEST_SUITE_P(
    Texts, EqualFoldCases,
    ::testing::Values(FoldCase{"Wireguard", "wIREGUARD", true}, FoldCase{"Wireguard", "Wireguard0", false},
                      FoldCase{"", "", true}, FoldCase{"VPN.Example.NET:51820", "vpn.example.net:51820", true},
                      FoldCase{"abc+/=", "ABC+/=", true}, FoldCase{"a", "b", false},
                      FoldCase{"\u041f\u0440\u0438\u0432\u0435\u0442", "\u043f\u0420\u0418\u0412\u0415\u0422", true},
                      FoldCase{"K", "\u212a", true},            // Kelvin sign
                      FoldCase{"\u03c2", "\u03a3", true},       // final sigma and capital sigma
                      FoldCase{"\u00df", "\u1e9e", true},       // sharp s and its capital
                      FoldCase{"\u0131", "i", false},           // dotless i has no simple folding
                      FoldCase{"\u0130", "i", false},           // nor has dotted capital I
                      FoldCase{"\u00c5", "\u212b", true},       // Angstrom sign
                      FoldCase{"\x80", "\xff", true},           // invalid bytes both read as U+FFFD
                      FoldCase{"\u13a0", "\uab70", true}));     // Cherokee folds to upper case

TEST(SimpleFold, MapsAlternatingRunsAndLeavesOthers) {
  EXPECT_EQ(SimpleFold(U'\u0100'), U'\u0101');
  EXPECT_EQ(SimpleFold(U'\u0101'), U'\u0101');
  EXPECT_EQ(SimpleFold(U'Z'), U'z');
  // '[' comes directly after 'Z', so a range that reached one too far would change it.
  EXPECT_EQ(SimpleFold(U'['), U'[');
  EXPECT_EQ(SimpleFold(U'\U0001E900'), U'\U0001E922');  // Adlam, the last run
  EXPECT_EQ(SimpleFold(U'\U0010FFFF'), U'\U0010FFFF');
}

TEST(CommandWord, AcceptsOneWordOnly) {
  // The result is an Error that converts to true when something is wrong, so false means the word
  // is accepted.
  EXPECT_FALSE(CheckCommandWord("interface id", "Wireguard0"));
  EXPECT_FALSE(CheckCommandWord("interface id", "GigabitEthernet0/0"));
  EXPECT_FALSE(CheckCommandWord("H1 value", "111111111-222222222"));
  // The length 3 keeps the null byte inside the last text; without it the string would end after
  // "a" and be a good word.
  const std::vector<std::string> badWords{"", "Wireguard0 down", "a\tb", "a\nb", "a\"b", "a\xC3", "a\u00a0b",
                                         std::string("a\0b", 3)};
  for (const std::string& bad : badWords) {
    EXPECT_TRUE(CheckCommandWord("interface id", bad)) << bad;
  }
  EXPECT_EQ(CheckCommandWord("Jc value", "4 5").Text(),
            "Jc value \"4 5\" can't go into a router command: it must be one word without spaces, quotes or control "
            "characters");
}

TEST(PathSegment, EncodesEverythingThatCouldChangeThePath) {
  EXPECT_EQ(PathSegment("Wireguard0"), "Wireguard0");
  EXPECT_EQ(PathSegment("a-b_c~d"), "a-b_c~d");
  // The slash becomes %2F and the question mark %3F, so the text stays one segment; the dots of
  // "../" are encoded too.
  EXPECT_EQ(PathSegment("../auth?x=1#y z/"), "%2E%2E%2Fauth%3Fx%3D1%23y%20z%2F");
  // Encoding goes byte by byte: U+00E9 is C3 A9 in UTF-8 and gives two escapes.
  EXPECT_EQ(PathSegment("\u00e9"), "%C3%A9");
}

}  // namespace
}  // namespace mirelo::mirelorestapi
