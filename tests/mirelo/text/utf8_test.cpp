#include "mirelo/text/utf8.h"

#include <gtest/gtest.h>

namespace mirelo::text {
namespace {

// The edges of well-formed UTF-8: the last code point, and the sequences just past it, overlong or
// standing for a surrogate, which must read as invalid (and be replaced before they go into JSON).
TEST(Utf8, AcceptsExactlyTheWellFormedSequences) {
  struct Case {
    std::string text;
    std::size_t firstInvalid;
    std::string replaced;
  };
  const std::vector<Case> cases = {
      {"a\u00e9\u20ac\U0001F600", 10, "a\u00e9\u20ac\U0001F600"},
      {"\xF4\x8F\xBF\xBF", 4, "\xF4\x8F\xBF\xBF"},            // U+10FFFF
      {"\xF4\x90\x80\x80", 0, "\uFFFD\uFFFD\uFFFD\uFFFD"},    // past U+10FFFF
      {"\xF4\xB5\x89\x8D!", 0, "\uFFFD\uFFFD\uFFFD\uFFFD!"},  // found by the fuzzer
      {"\xC0\xAF", 0, "\uFFFD\uFFFD"},                        // overlong "/"
      {"\xED\xA0\x80", 0, "\uFFFD\uFFFD\uFFFD"},              // a surrogate
      {"ok\xF0\x9F", 2, "ok\uFFFD\uFFFD"},                    // cut short
  };
  for (const Case& test : cases) {
    EXPECT_EQ(FirstInvalidByte(test.text), test.firstInvalid) << test.text;
    EXPECT_EQ(ReplaceInvalidUtf8(test.text), test.replaced) << test.text;
  }
}

}  // namespace
}  // namespace mirelo::text
