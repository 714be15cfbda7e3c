#include "mirelo/text/console_safe.h"

#include <gtest/gtest.h>

namespace mirelo::text {
namespace {

TEST(ConsoleSafe, EscapesEveryControlCharacterButTabAndAFinalCarriageReturn) {
  struct Case {
    std::string in;
    std::string out;
  };
  const std::vector<Case> cases = {
      {"plain text, \u0442\u0435\u043a\u0441\u0442", "plain text, \u0442\u0435\u043a\u0441\u0442"},
      {"\x1b]0;owned\x07title", "\\x1b]0;owned\\x07title"},
      {"\x1b[2J\x1b[31mred", "\\x1b[2J\\x1b[31mred"},
      {"a\tb\r", "a\tb\r"},
      {"a\rb", "a\\x0db"},
      {"line\nnext", "line\\x0anext"},
      {"del\x7f", "del\\x7f"},
      {"c1 \u009b31m", "c1 \\x9b31m"},
      {std::string("nul\0end", 7), "nul\\x00end"},
      {"bad \xff byte", "bad \xff byte"},
  };
  for (const Case& test : cases) EXPECT_EQ(ConsoleSafe(test.in), test.out) << test.in;
}

}  // namespace
}  // namespace mirelo::text
