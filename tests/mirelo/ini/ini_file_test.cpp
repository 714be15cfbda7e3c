/*
 * Checks how INI text becomes sections and keys, and the exact error for text that is refused. The
 * reading rules are rows of one table: each row goes through Lookup, which parses the text, finds
 * the section, reads the key and folds the value or the first error into one string to compare.
 * Separate tests cover reading several keys in one call and loading a file from disk.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "mirelo/ini/file.h"
#include "tests/support/temp_directory.h"

namespace mirelo::ini {
namespace {

// Reads `key` of `section` from `text`; the value, or the first error on the way.
std::string Lookup(const std::string& text, const std::string& section, const std::string& key) {
  // Each step runs only if the one before it succeeded, so a parse error hides whatever the
  // section or key lookup would have said. The "error: " in front keeps a failure apart from a
  // value that happens to have the same text.
  Result<File> file = File::Parse(text);
  if (file.error) return "error: " + file.error.Text();
  Result<Section> found = file.value.GetSection(section);
  if (found.error) return "error: " + found.error.Text();
  Result<std::string> value = found.value.Key(key);
  if (value.error) return "error: " + value.error.Text();
  return value.value;
}

// One rule with the text that shows it. The members are plain C strings, so a row can't hold a
// null byte: Lookup would see the text end there.
struct ReadingCase {
  // Becomes the test's name through TestName and is printed when the row fails. Two rules must
  // differ in more than punctuation, or their names would be the same.
  const char* rule;
  const char* text;
  const char* section;
  const char* key;
  // The value as read, or "error: " followed by the full error text.
  const char* expected;
};

// "an empty line ends a continuation" -> "an_empty_line_ends_a_continuation".
std::string TestName(std::string rule) {
  // GoogleTest accepts only letters, digits and underscores in the name of a parameterized test,
  // so other characters are replaced one for one.
  for (char& character : rule) {
    // isalnum is undefined for negative values, which a plain char can hold, hence the cast.
    if (!std::isalnum(static_cast<unsigned char>(character))) character = '_';
  }
  return rule;
}

class IniReading : public ::testing::TestWithParam<ReadingCase> {};

TEST_P(IniReading, FollowsTheRule) {
  const ReadingCase& reading = GetParam();
  EXPECT_EQ(Lookup(reading.text, reading.section, reading.key), reading.expected) << reading.rule;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, IniReading,
    ::testing::Values(
        ReadingCase{"plain key line", "[Interface]\nJc = 4\n", "Interface", "Jc", "4"},
        ReadingCase{"byte-order mark skipped", "\xEF\xBB\xBF[Interface]\nJc=4", "Interface", "Jc", "4"},
        ReadingCase{"leading white space, empty lines and CRLF",
                    "\r\n  \t[Interface]\r\n\r\n   Jc =  4  \r\n", "Interface", "Jc", "4"},
        ReadingCase{"comment lines", "[Interface]\n# Jc = 1\n; Jc = 2\nJc = 3\n", "Interface", "Jc", "3"},
        ReadingCase{"section name up to the last ]", "[Inter]face] trailing words\nJc = 4", "Inter]face",
                    "Jc", "4"},
        ReadingCase{"white space inside brackets is part of the name", "[ Interface ]\nJc = 4", " Interface ",
                    "Jc", "4"},
        ReadingCase{"endpoint keeps its colon and port", "[Peer]\nEndpoint = vpn.example.net:51820", "Peer",
                    "Endpoint", "vpn.example.net:51820"},
        ReadingCase{"colon as delimiter", "[Peer]\nEndpoint: vpn.example.net:51820", "Peer", "Endpoint",
                    "vpn.example.net:51820"},
        ReadingCase{"base64 keeps its padding", "[Peer]\nPublicKey = AbC+/dEf==\n", "Peer", "PublicKey",
                    "AbC+/dEf=="},
        ReadingCase{"inline comment cut and trimmed", "[Interface]\nJc = 4  # four\n", "Interface", "Jc",
                    "4"},
        ReadingCase{"inline comment with semicolon", "[Interface]\nJc = 4;four", "Interface", "Jc", "4"},
        ReadingCase{"double quotes removed", "[Interface]\nJc = \"4 5\"", "Interface", "Jc", "4 5"},
        ReadingCase{"single quotes removed", "[Interface]\nJc = '4'", "Interface", "Jc", "4"},
        ReadingCase{"quotes kept when the quote occurs inside", "[Interface]\nJc = \"4\"5\"", "Interface",
                    "Jc", "\"4\"5\""},
        ReadingCase{"only one pair removed", "[Interface]\nJc = \"'4'\"", "Interface", "Jc", "'4'"},
        ReadingCase{"quotes removed after the comment is cut", "[Interface]\nJc = \"4\" # c", "Interface",
                    "Jc", "4"},
        ReadingCase{"triple quotes on one line keep comment marks",
                    "[Interface]\nJc = \"\"\"4 # ; x\"\"\" # c", "Interface", "Jc", "4 # ; x"},
        ReadingCase{"triple quotes across lines",
                    "[Interface]\nJc = \"\"\"first\n  second\nthird\"\"\" tail\nJmin=1", "Interface", "Jc",
                    "first\n  second\nthird"},
        ReadingCase{"backquotes across lines", "[Interface]\nJc = `a\nb`\n", "Interface", "Jc", "a\nb"},
        ReadingCase{"backquoted value ends at the last mark of its line", "[Interface]\nJc = `a`b`",
                    "Interface", "Jc", "a`b"},
        ReadingCase{"backslash continuation", "[Interface]\nJc = 4\\\n   5 \\\n 6\nJmin = 7", "Interface",
                    "Jc", "45 6"},
        ReadingCase{"continuation keeps comment marks", "[Interface]\nJc = a #\\\nb ;", "Interface", "Jc",
                    "a #b ;"},
        ReadingCase{"an empty line ends a continuation", "[Interface]\nJc = 4\\\n\nJmin = 5", "Interface",
                    "Jmin", "5"},
        ReadingCase{"empty value", "[Interface]\nJc =\n", "Interface", "Jc", ""},
        ReadingCase{"key name trimmed, inner space kept", "[Interface]\n  Preshared Key   = x", "Interface",
                    "Preshared Key", "x"},
        ReadingCase{"sections merged, later key wins",
                    "[Peer]\nPublicKey = first\n[Interface]\n[Peer]\nPublicKey = second", "Peer", "PublicKey",
                    "second"},
        ReadingCase{"merged sections keep earlier keys", "[Peer]\nEndpoint = e:1\n[Peer]\nPublicKey = k",
                    "Peer", "Endpoint", "e:1"},
        ReadingCase{"Unicode white space trimmed", "[Interface]\nJc =\u00a04\u3000", "Interface", "Jc", "4"},
        ReadingCase{"section names are case-sensitive", "[interface]\nJc = 4", "Interface", "Jc",
                    "error: section \"Interface\" does not exist"},
        ReadingCase{"key names are case-sensitive", "[Interface]\njc = 4", "Interface", "Jc",
                    "error: error when getting key of section \"Interface\": key \"Jc\" not exists"},
        ReadingCase{"keys before the first section belong to no named section",
                    "Jc = 4\n[Interface]\nJmin = 1", "Interface", "Jc",
                    "error: error when getting key of section \"Interface\": key \"Jc\" not exists"},
        ReadingCase{"unclosed section", "[Interface]\n  [Peer\nA=1", "Peer", "A",
                    "error: unclosed section: [Peer"},
        ReadingCase{"line without delimiter", "[Interface]\n  PrivateKeyOnly\n", "Interface", "Jc",
                    "error: key-value delimiter not found: PrivateKeyOnly"},
        ReadingCase{"line starting with a delimiter", "[Interface]\n = 4", "Interface", "Jc",
                    "error: empty key name: = 4"},
        ReadingCase{"line starting with a colon", "[Interface]\n:4", "Interface", "Jc",
                    "error: empty key name: :4"},
        ReadingCase{"unclosed triple quotes", "[Interface]\nJc = \"\"\"4\n5\n", "Interface", "Jc",
                    "error: missing closing quote: Jc = \"\"\"4"},
        ReadingCase{"invalid UTF-8 names its line", "[Interface]\nJc = 4\nJmin = \xC3\x28\n", "Interface",
                    "Jc", "error: invalid UTF-8 text in line 3"},
        ReadingCase{"overlong UTF-8 form refused", "[Interface]\nJc = \xC0\xAF", "Interface", "Jc",
                    "error: invalid UTF-8 text in line 2"},
        ReadingCase{"UTF-8 surrogate refused", "[Interface]\nJc = \xED\xA0\x80", "Interface", "Jc",
                    "error: invalid UTF-8 text in line 2"}),
    [](const ::testing::TestParamInfo<ReadingCase>& param) { return TestName(param.param.rule); });

TEST(IniSection, KeysReadInOrderAndStopAtTheFirstMissing) {
  // Jc stands before Jmax here, while the request below asks for Jmax first: values come back in
  // the order asked, "3" and then "1".
  Result<File> file = File::Parse("[Interface]\nJc = 1\nJmax = 3\n");
  ASSERT_FALSE(file.error);
  const Section section = file.value.GetSection("Interface").value;
  constexpr std::array<std::string_view, 2> present{"Jmax", "Jc"};
  EXPECT_EQ(section.Keys(present).value, (std::vector<std::string>{"3", "1"}));
  // Jmin and S1 are both absent, but only Jmin is named, as reading stops at the first key it
  // can't find.
  constexpr std::array<std::string_view, 3> missing{"Jc", "Jmin", "S1"};
  EXPECT_EQ(section.Keys(missing).error.Text(),
            "error when getting key of section \"Interface\": key \"Jmin\" not exists");
}

TEST(IniFileLoad, ReadsTheFileAndReportsAMissingOne) {
  // Must live until both loads are done, since the files lie in it.
  mirelo::testing::TempDirectory directory;
  const std::string path = directory.WriteFile("x.conf", "[Peer]\nEndpoint = a:1\n");
  Result<File> loaded = File::Load(path);
  ASSERT_FALSE(loaded.error) << loaded.error.Text();
  EXPECT_EQ(loaded.value.GetSection("Peer").value.Key("Endpoint").value, "a:1");

  // The directory exists and only the file is absent, so the error is about the file; the path in
  // it is the one passed to Load.
  Result<File> missing = File::Load(directory.Path() + "/absent.conf");
  // The reason is the system's own text: POSIX's, or Windows' for ERROR_FILE_NOT_FOUND.
  EXPECT_THAT(missing.error.Text(),
              ::testing::AnyOf("open " + directory.Path() + "/absent.conf: No such file or directory",
                               "open " + directory.Path() + "/absent.conf: File not found"));
}

}  // namespace
}  // namespace mirelo::ini
