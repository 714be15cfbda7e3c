/*
 * Checks the two guards that text passes before it reaches the router: CheckCommandWord gives an
 * error, which tests as false when the word is fit, and PathSegment rewrites a string so that it
 * stays one piece of a URL path.
 */
#include "mirelo/mirelorestapi/common/command_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mirelo::mirelorestapi {
namespace {

TEST(CommandWord, AcceptsOneWordOnly) {
  EXPECT_FALSE(CheckCommandWord("interface id", "Wireguard0"));
  EXPECT_FALSE(CheckCommandWord("interface id", "GigabitEthernet0/0"));
  EXPECT_FALSE(CheckCommandWord("H1 value", "111111111-222222222"));
  EXPECT_FALSE(CheckCommandWord("interface id", "PPPoE0.2:x"));
  // The last entry passes its length because a plain literal would end at the NUL and become "a",
  // which is a valid word.
  const std::vector<std::string> badWords{"",
                                          "Wireguard0 down",
                                          "a\tb",
                                          "a\nb",
                                          "a\"b",
                                          "a\xC3",
                                          "a\u00a0b",
                                          "a;b",
                                          "a|b",
                                          "a\x1b[2J",
                                          "a'b",
                                          "\u0416",
                                          std::string("a\0b", 3)};
  for (const std::string& bad : badWords) {
    EXPECT_TRUE(CheckCommandWord("interface id", bad)) << bad;
  }
  EXPECT_EQ(CheckCommandWord("Jc value", "4 5").Text(),
            "Jc value \"4 5\" can't go into a router command: it must be one word of letters, digits, \".\", "
            "\"_\", "
            "\"-\", \"/\" and \":\"");
  // A refused value of 1000 characters must not be repeated in full in the message.
  EXPECT_LT(CheckCommandWord("Jc value", std::string(1000, ' ')).Text().size(), 200U);
}

TEST(PathSegment, EncodesEverythingThatCouldChangeThePath) {
  EXPECT_EQ(PathSegment("Wireguard0"), "Wireguard0");
  EXPECT_EQ(PathSegment("a-b_c~d"), "a-b_c~d");
  // Dots are encoded as well as slashes, so ".." becomes "%2E%2E" and can't climb to a parent
  // path.
  EXPECT_EQ(PathSegment("../auth?x=1#y z/"), "%2E%2E%2Fauth%3Fx%3D1%23y%20z%2F");
  EXPECT_EQ(PathSegment("\u00e9"), "%C3%A9");
}

}  // namespace
}  // namespace mirelo::mirelorestapi
