/*
 * Checks the text rules for AWG settings without a router: which fields a file may hold, which
 * generation they make it, and which command they become. Read and ReadOnly turn lines into an ini
 * section and pass it to ReadAwgFields; the command tests feed the resulting values to the two
 * command builders. Tables of cases drive most tests, and faults are compared as whole messages,
 * so wording, field order and positions are all part of what is checked. The last test asks which
 * firmware releases take the second generation.
 */
#include "mirelo/mirelorestapi/awgconf/awg_fields.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "mirelo/config/runtime.h"
#include "mirelo/ini/file.h"
#include "mirelo/mirelorestapi/awgconf/awg_syntax.h"

namespace mirelo::mirelorestapi::awg {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A valid base for the cases to add to: the four H values differ, so none overlap. A case may
// repeat a key, and the later line wins: adding "H4 = 1" replaces the 4 here and makes H4 collide
// with H1.
constexpr const char* kFirstGeneration =
    "PrivateKey = k\nAddress = 10.8.0.2/32\nDNS = 1.1.1.1\nMTU = 1280\n"
    "Jc = 4\nJmin = 10\nJmax = 50\nS1 = 1\nS2 = 2\nH1 = 1\nH2 = 2\nH3 = 3\nH4 = 4\n";

// The section "Interface" of a file holding the nine first values and then `more` lines.
Result<AwgFields> Read(const std::string& more, std::size_t maxSignatureLength = kMaxSignatureLength) {
  Result<ini::File> file = ini::File::Parse("[Interface]\n" + std::string(kFirstGeneration) + more);
  // EXPECT and not ASSERT, because ASSERT returns without a value and so does not compile in a
  // function that returns one.
  EXPECT_FALSE(file.error) << file.error.Text();
  return ReadAwgFields(file.value.GetSection("Interface").value, maxSignatureLength);
}

// Leaves out the nine values, for cases about missing fields. The parse result is not checked
// here, so `lines` must be valid ini text.
Result<AwgFields> ReadOnly(const std::string& lines) {
  return ReadAwgFields(ini::File::Parse("[Interface]\n" + lines).value.GetSection("Interface").value);
}

struct GenerationCase {
  const char* what;
  const char* more;
  AwgGeneration generation;
  // In the order SecondGenerationFields() gives them, since the vectors are compared element by
  // element.
  std::vector<std::string> secondGenerationFields;
};

class FileGeneration : public ::testing::TestWithParam<GenerationCase> {};

TEST_P(FileGeneration, IsToldByTheFieldsTheFileHolds) {
  const GenerationCase& given = GetParam();
  const Result<AwgFields> fields = Read(given.more);
  ASSERT_FALSE(fields.error) << given.what << ": " << fields.error.Text();
  EXPECT_EQ(fields.value.generation, given.generation) << given.what;
  EXPECT_EQ(fields.value.SecondGenerationFields(), given.secondGenerationFields) << given.what;
  EXPECT_THAT(fields.value.warnings, IsEmpty()) << given.what;
}

// A field's presence or form decides, not its value: "S4 = 0" and an empty "I5 =" count as second
// generation, and so does "H4 = 300-300", though that range holds a single number. A plain number
// in H stays first generation. The edge case ends at 4294967295, the largest 32-bit value, which
// is still allowed.
INSTANTIATE_TEST_SUITE_P(
    Files, FileGeneration,
    ::testing::Values(
        GenerationCase{"the nine values", "", AwgGeneration::First, {}},
        GenerationCase{"padding", "S3 = 15\nS4 = 0\n", AwgGeneration::Second, {"S3", "S4"}},
        GenerationCase{"one signature", "I1 = <b 0xf6ab3267fa><r 16><t>\n", AwgGeneration::Second, {"I1"}},
        GenerationCase{"every field",
                       "S3 = 1\nS4 = 2\nI1 = <b 0x01>\nI2 = <rc 4>\nI3 = <rd 8>\nI4 = <r 1> <t>\nI5 =\n",
                       AwgGeneration::Second,
                       {"S3", "S4", "I1", "I2", "I3", "I4", "I5"}},
        GenerationCase{"H ranges", "H2 = 100-200\nH4 = 300-300\n", AwgGeneration::Second, {"H2", "H4"}},
        GenerationCase{
            "H at the 32-bit edge", "H4 = 4294967294-4294967295\n", AwgGeneration::Second, {"H4"}}));

TEST(AwgFieldsTest, AFileWithoutAwgFieldsHoldsNone) {
  const Result<AwgFields> fields = ReadOnly("PrivateKey = k\nAddress = 10.0.0.2/32\n");
  ASSERT_FALSE(fields.error) << fields.error.Text();
  EXPECT_EQ(fields.value.generation, AwgGeneration::None);
  // PrivateKey and Address are neither collected as values nor reported as unknown AWG fields.
  EXPECT_THAT(fields.value.values, IsEmpty());
}

// Every fault is named with its field before anything is sent.
struct FaultCase {
  const char* what;
  const char* lines;  // replaces the H4 line's place after the nine values, or the whole section
  bool whole;         // `lines` is the whole section
  const char* error;
};

class FileFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(FileFault, IsRefusedNamingTheField) {
  const FaultCase& given = GetParam();
  const Result<AwgFields> fields = given.whole ? ReadOnly(given.lines) : Read(given.lines);
  EXPECT_EQ(fields.error.Text(), given.error) << given.what;
}

// Positions count characters from 1: in "<r 2><b 0xabc>" the first tag takes five, so the second
// is at 6. Ranges include both ends, so 100-200 and 200-300 overlap at 200, while 150 meets
// 100-200 but not 200-300. Faults of several fields are joined by "; " in one message, so the user
// sees them together. Key names are matched by case, which makes "s3" unknown.
INSTANTIATE_TEST_SUITE_P(
    Files, FileFault,
    ::testing::Values(
        FaultCase{"third-generation keys", "header-protection-key = abc\nrandom-trailers = 1\n", false,
                  "unknown AWG field(s) in the file: header-protection-key, random-trailers"},
        FaultCase{"a key in the wrong case", "s3 = 1\n", false, "unknown AWG field(s) in the file: s3"},
        FaultCase{"part of the nine", "Jc = 4\nJmin = 10\nS1 = 1\nH1 = 1\n", true,
                  "missing AWG field(s) in the file: Jmax, S2, H2, H3, H4"},
        FaultCase{"a second-generation field alone", "S3 = 1\n", true,
                  "missing AWG field(s) in the file: Jc, Jmin, Jmax, S1, S2, H1, H2, H3, H4"},
        FaultCase{"words", "S3 = ten\nS4 = -1\n", false,
                  "S3 value \"ten\" is not a number from 0 to 4294967295; "
                  "S4 value \"-1\" is not a number from 0 to 4294967295"},
        FaultCase{"past 32 bits", "S4 = 4294967296\n", false,
                  "S4 value \"4294967296\" is not a number from 0 to 4294967295"},
        FaultCase{
            "H not a range", "H1 = 1-\nH2 = 1-2-3\nH3 = a-b\n", false,
            "H1 value \"1-\" is neither a number nor a range \"a-b\" of numbers from 0 to 4294967295; "
            "H2 value \"1-2-3\" is neither a number nor a range \"a-b\" of numbers from 0 to 4294967295; "
            "H3 value \"a-b\" is neither a number nor a range \"a-b\" of numbers from 0 to 4294967295"},
        FaultCase{"H range backwards", "H3 = 300-200\n", false, "H3 range \"300-200\" starts above its end"},
        FaultCase{
            "H ranges overlapping", "H1 = 100-200\nH2 = 200-300\nH3 = 150\n", false,
            "H1 and H2 overlap: \"100-200\" and \"200-300\"; H1 and H3 overlap: \"100-200\" and \"150\""},
        FaultCase{"H numbers repeated", "H4 = 1\n", false, "H1 and H4 overlap: \"1\" and \"1\""},
        FaultCase{"odd hex", "I1 = <r 2><b 0xabc>\n", false,
                  "I1: tag \"<b 0xabc>\" at position 6 has an odd number of hex digits"},
        FaultCase{"hex without digits", "I1 = <b 0x>\n", false,
                  "I1: tag \"<b 0x>\" at position 1 needs bytes in hex after \"0x\""},
        FaultCase{"hex without 0x", "I2 = <b ab>\n", false,
                  "I2: tag \"<b ab>\" at position 1 needs bytes in hex after \"0x\""},
        FaultCase{"not hex", "I2 = <b 0xzz>\n", false,
                  "I2: tag \"<b 0xzz>\" at position 1 needs bytes in hex after \"0x\""},
        FaultCase{"count missing", "I3 = <t><r>\n", false,
                  "I3: tag \"<r>\" at position 4 needs a count from 1 to 4294967295"},
        FaultCase{"count zero", "I3 = <rc 0>\n", false,
                  "I3: tag \"<rc 0>\" at position 1 needs a count from 1 to 4294967295"},
        FaultCase{"argument where none belongs", "I4 = <t 5>\n", false,
                  "I4: tag \"<t 5>\" at position 1 takes no argument"},
        FaultCase{"unknown tag", "I4 = <x 5>\n", false, "I4: tag \"<x 5>\" at position 1 is not a known tag"},
        FaultCase{"unclosed tag", "I5 = <t><r 5\n", false, "I5: tag at position 4 is not closed by \">\""},
        FaultCase{"text outside tags", "I5 = <t>abc\n", false,
                  "I5: text outside a tag at position 4: \"abc\""},
        FaultCase{"a quote", "I5 = <t>\"\n", false, "I5: text outside a tag at position 4: \"\\\"\""}));

TEST(AwgFieldsTest, SignatureLengthIsBoundedByTheParameter) {
  // "<r 16>" is 6 characters and "<t>" is 3, so the text is 9 long: a limit of 9 takes it and 8
  // does not. The length is that of the text in the file, not of the packet it describes.
  EXPECT_FALSE(Read("I1 = <r 16><t>\n", 9).error);
  EXPECT_EQ(Read("I1 = <r 16><t>\n", 8).error.Text(), "I1 is 9 characters long, more than the 8 allowed");
}

TEST(AwgFieldsTest, ADoubtfulTagIsKeptWithAWarning) {
  // "<b 0x01>" takes 8 characters, which puts "<c>" at position 9. The tag yields a warning and no
  // error, and the value is passed on unchanged.
  const Result<AwgFields> fields = Read("I1 = <b 0x01><c>\n");
  ASSERT_FALSE(fields.error) << fields.error.Text();
  EXPECT_EQ(fields.value.values.at("I1"), "<b 0x01><c>");
  EXPECT_THAT(fields.value.warnings,
              ElementsAre("I1: tag \"<c>\" at position 9 is refused by some firmware; it is sent as the file "
                          "gives it"));
}

mirelorestapimodels::Asc RouterAsc() {
  mirelorestapimodels::Asc asc;
  asc.S3 = "7";
  asc.S4 = "8";
  asc.I2 = "<t>";
  return asc;
}

TEST(AscCommandTest, FirstGenerationCarriesTheNineValues) {
  EXPECT_EQ(FirstGenerationCommand("Wireguard1", Read("").value.values),
            "interface Wireguard1 wireguard asc 4 10 50 1 2 1 2 3 4");
}

// What the server must match (S3, S4) is never made up: a left-out S is the router's own; a left-out
// I is no signature packet at all.
TEST(AscCommandTest, SecondGenerationFillsWhatTheFileLeavesOut) {
  struct Case {
    const char* more;
    const char* command;
  };
  for (const Case& given : {
           Case{"S3 = 15\nS4 = 16\nH1 = 5-9\nI1 = <b 0x01> <r 2>\nI2 = <c>\nI3 = <t>\nI4 = <rc 1>\nI5 = <rd "
                "2>\n",
                "interface W wireguard asc 4 10 50 1 2 5-9 2 3 4 15 16 \"<b 0x01> <r 2>\" \"<c>\" \"<t>\" "
                "\"<rc 1>\" \"<rd 2>\""},
           Case{"I1 = <t>\n",
                "interface W wireguard asc 4 10 50 1 2 1 2 3 4 7 8 \"<t>\" \"\" \"\" \"\" \"\""},
           Case{"S4 = 0\nI3 =\n",
                "interface W wireguard asc 4 10 50 1 2 1 2 3 4 7 0 \"\" \"\" \"\" \"\" \"\""},
       }) {
    const Result<std::string> command =
        SecondGenerationCommand("W", Read(given.more).value.values, RouterAsc());
    ASSERT_FALSE(command.error) << command.error.Text();
    EXPECT_EQ(command.value, given.command) << given.more;
  }
}

TEST(AscCommandTest, SecondGenerationWithoutAnSThatTheRouterLacksIsRefused) {
  mirelorestapimodels::Asc router = RouterAsc();
  // S3 is still there to fall back on, so the message must name S4 alone.
  router.S4.clear();
  const Result<std::string> command = SecondGenerationCommand("W", Read("I1 = <t>\n").value.values, router);
  EXPECT_EQ(
      command.error.Text(),
      "the file gives no S4 and the router holds none, but the router's command needs one that matches the "
      "server's: add S4 to the file");
}

TEST(FirmwareTest, SecondGenerationFromTheFirstThatTakesIt) {
  struct Case {
    const char* release;
    // Empty when the release cannot be read, so that "unknown" is not taken for "too old".
    std::optional<bool> takes;
  };
  // Parts are compared as numbers, from the left: 5.01.A.10 is above 5.01.A.3, though as text it
  // would sort below. The letter ranks before the number after it, so 5.01.B.0 also passes, and
  // 5.00.C.9 fails on its second part already. "5.1.A.3" shows that leading zeros and the last
  // parts may be absent. A letter other than a capital A, B or C, or a missing part such as in
  // "5.01", gives no answer.
  for (const Case& given : {
           Case{"5.01.A.3.0-0", true},
           Case{"5.01.A.10.0-0", true},
           Case{"5.01.B.0.0-0", true},
           Case{"5.01.C.3.0-1", true},
           Case{"5.02.A.1.0-0", true},
           Case{"6.00.A.0.0-0", true},
           Case{"5.01.A.2.0-0", false},
           Case{"5.00.C.9.0-0", false},
           Case{"4.01.C.7.0-0", false},
           Case{"5.1.A.3", true},
           Case{"", std::nullopt},
           Case{"odd", std::nullopt},
           Case{"5.01", std::nullopt},
           Case{"5.01.D.3.0-0", std::nullopt},
           Case{"5.01.a.3.0-0", std::nullopt},
           Case{"5.01.A.x3.0-0", std::nullopt},
       }) {
    config::Runtime runtime;
    runtime.RouterInfo.Version.Release = given.release;
    EXPECT_EQ(config::TakesAwgSecondGeneration(runtime), given.takes) << given.release;
  }
}

}  // namespace
}  // namespace mirelo::mirelorestapi::awg
