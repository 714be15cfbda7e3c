/*
 * Checks two readings of the same route list text. PlanRoutesFromText turns the lines into router
 * commands and prints what it skips; ParseRouteSource collects networks and a preview with counts.
 * PlanQuietly drives the first with a coverage built from a small routing table and hands back the
 * console text, so a test can compare commands, errors and output together. The last tests of each
 * group fix where the two readings agree and where they differ.
 */
#include "mirelo/mirelorestapi/ip/route_list.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "mirelo/mirelorestapi/ip/route_coverage.h"
#include "mirelo/mirelorestapi/ip/route_source.h"
#include "mirelo/mirelospinner/console_progress.h"

namespace mirelo::mirelorestapi {
namespace {

using namespace std::string_literals;

constexpr const char* kPlanTunnel = "Wireguard0";

std::vector<std::string> CommandTexts(const RouteListPlan& plan) {
  std::vector<std::string> texts;
  for (const auto& command : plan.commands) texts.push_back(command.Parse);
  return texts;
}

// Runs the planner for kPlanTunnel and stores everything it prints in output. GoogleTest allows
// one stdout capture at a time, so calls must not be nested, and the capture has to be ended
// before the plan is returned.
Result<RouteListPlan> PlanQuietly(std::string_view text, const mirelocache::RoutingTable& table,
                                  std::string* output) {
  mirelospinner::ConsoleProgress console;
  ::testing::internal::CaptureStdout();
  Result<RouteListPlan> plan = PlanRoutesFromText(text, kPlanTunnel, InterfaceCoverage(table, kPlanTunnel),
                                                  operation::OperationContext(console));
  *output = ::testing::internal::GetCapturedStdout();
  return plan;
}

TEST(RouteListTest, KeepsNewRoutesInOrderAndRecordsInvalidLines) {
  const std::string text =
      "@echo off\r\n"
      "route ADD 10.20.0.0 MASK 255.255.0.0 0.0.0.0\r\n"  // covered by 10.0.0.0/8
      "route ADD 192.168.7.0 MASK 255.255.255.0 0.0.0.0\r\n"
      "\r\n"
      "route ADD 192.168.7.0 MASK 255.255.255.0 0.0.0.0\r\n"  // repeated: sent again
      "route add 1.2.3.4 mask 255.255.255.255\n"
      "pause\r\n";
  std::string console;
  const Result<RouteListPlan> plan =
      PlanQuietly(text, {{"10.0.0.0/8", kPlanTunnel}, {"1.2.3.0/24", "Wireguard1"}}, &console);

  ASSERT_FALSE(plan.error) << plan.error.Text();
  EXPECT_TRUE(plan.value.hasRouteLines);
  EXPECT_EQ(CommandTexts(plan.value),
            (std::vector<std::string>{"ip route 192.168.7.0 255.255.255.0 Wireguard0 auto",
                                      "ip route 192.168.7.0 255.255.255.0 Wireguard0 auto",
                                      "ip route 1.2.3.4 255.255.255.255 Wireguard0 auto"}));
  // Lines end at the line feed alone, so the carriage return stays in the quoted text, and a blank
  // line of a CRLF file is an invalid line holding just that character.
  EXPECT_EQ(plan.value.invalidLines.Text(),
            "line has invalid format: '@echo off\r'; line has invalid format: '\r'; line has invalid format: "
            "'pause\r'");
  // The console repeats the pattern after each skipped line, so it is expected three times below.
  const std::string regexpLine =
      "      \u25aa It doesn't satisfy regexp: '(?i)route ADD (\\d+.\\d+.\\d+.\\d+) MASK "
      "(\\d+.\\d+.\\d+.\\d+)'\n";
  EXPECT_EQ(console, "      \u25aa Skipping line with invalid format: '@echo off\r'\n" + regexpLine +
                         "      \u25aa Skipping line with invalid format: '\r'\n" + regexpLine +
                         "      \u25aa Skipping line with invalid format: 'pause\r'\n" + regexpLine);
}

TEST(RouteListTest, TheFirstConversionFailureEndsTheWalkWithThatErrorAlone) {
  const std::string text =
      "bad line\n"
      "route ADD 1.0.0.0 MASK 255.0.0.0\n"
      "route ADD 2.0.0.0 MASK 255.0.0.0\n"
      "route ADD 3.0.0.0 MASK 255.0.0.0\n"
      "route ADD 4.0.0.0 MASK 255.0.0.00\n"
      "never read\n";
  std::string console;
  const Result<RouteListPlan> plan = PlanQuietly(text, {}, &console);

  EXPECT_EQ(plan.error.Text(), "invalid IP");
  // The three good routes before the failure are dropped as well, so a caller never gets half a
  // plan. The earlier invalid line shows up on the console but not in the error.
  EXPECT_TRUE(plan.value.commands.empty());
  EXPECT_NE(console.find("'bad line'"), std::string::npos);
  EXPECT_EQ(console.find("never read"), std::string::npos);
}

TEST(RouteListTest, AUtf16FileHasNoRouteLineAndItsErrorsStayValidUtf8) {
  std::string text;
  for (const unsigned char c : std::string("\xFF\xFEroute ADD 1.2.3.0 MASK 255.255.255.0\r\npause\r\n")) {
    text += static_cast<char>(c);
    // The size is tested after the append: the two mark bytes stay single, and from the third byte
    // on a zero follows each character. The line feed's own zero therefore starts the next line,
    // and the last one forms a line by itself.
    if (text.size() > 2) text += '\0';  // after the byte-order mark, every character takes two bytes
  }
  std::string console;
  const Result<RouteListPlan> plan = PlanQuietly(text, {}, &console);

  ASSERT_FALSE(plan.error);
  EXPECT_FALSE(plan.value.hasRouteLines);
  EXPECT_TRUE(plan.value.commands.empty());
  ASSERT_EQ(plan.value.invalidLines.Members().size(), 3u);  // both lines, and the lone zero byte at the end
  // The s suffix builds a std::string with its zero bytes kept; a plain literal would end at the
  // first one. Each of the two mark bytes, invalid in UTF-8, has become one U+FFFD.
  EXPECT_TRUE(plan.value.invalidLines.Text().starts_with("line has invalid format: '\uFFFD\uFFFDr\0o\0"s));
  // dump() throws on text that is not valid UTF-8, which makes it a check of the whole error text.
  EXPECT_NO_THROW((void)nlohmann::json(plan.value.invalidLines.Text()).dump());
}

// One cap for both readings: the add operations' error and a job's preview quote the same first lines.
TEST(RouteListTest, ManyInvalidLinesAreCountedAndTheFirstTwentyQuoted) {
  std::string text;
  for (int line = 0; line < 5000; ++line) text += "junk " + std::to_string(line) + "\n";
  std::string console;
  const Result<RouteListPlan> plan = PlanQuietly(text, {}, &console);
  const SourcePreview preview = ParseRouteSource("list", text).preview;

  const std::vector<Error>& members = plan.value.invalidLines.Members();
  // Twenty quoted lines and one closing member that counts the rest: 5000 - 20 = 4980. The preview
  // has no closing member and gives the total in a field instead.
  ASSERT_EQ(members.size(), 21u);
  ASSERT_EQ(preview.shownInvalidLines.size(), 20u);
  for (int line = 0; line < 20; ++line) {
    ASSERT_EQ(members[line].Text(), "line has invalid format: 'junk " + std::to_string(line) + "'");
    ASSERT_EQ(preview.shownInvalidLines[line], "junk " + std::to_string(line));
  }
  EXPECT_EQ(members.back().Text(), "and 4980 more invalid lines");
  EXPECT_EQ(preview.invalidLines, 5000u);
  EXPECT_EQ(preview.lines, 5000u);
}

// A route line that does not stand for a usable network: the add operations send what the line
// says, or end at a conversion failure; a job counts it as invalid and reads on.
TEST(RouteListTest, BadRouteLinesUnderEachRule) {
  struct Case {
    std::string line;
    std::string command;  // the add operations' command; empty: the walk ends with `error`
    std::string error;
  };
  // The first two lines convert, so the add operations send them unchanged, even with a mask that
  // has a gap. In the third the mask has already become /24 when the address fails, hence the
  // prefix in the error.
  const std::vector<Case> cases = {
      {"route ADD 1.2.3.4 MASK 255.0.255.0", "ip route 1.2.3.4 255.0.255.0 Wireguard0 auto", ""},
      {"route ADD 0.0.0.0 MASK 0.0.0.0", "ip route 0.0.0.0 0.0.0.0 Wireguard0 auto", ""},
      {"route ADD 1.2.3.400 MASK 255.255.255.0", "", "invalid CIDR address: 1.2.3.400/24"},
      {"route ADD 1.2.3.4 MASK 255.255.255.00", "", "invalid IP"},
  };
  for (const Case& c : cases) {
    // The good second line shows whether a reading goes on after the bad one.
    const std::string text = c.line + "\nroute ADD 10.1.0.0 MASK 255.255.0.0\n";
    std::string console;
    const Result<RouteListPlan> plan = PlanQuietly(text, {}, &console);
    const SourceRoutes parsed = ParseRouteSource("list", text);

    if (c.command.empty()) {
      EXPECT_EQ(plan.error.Text(), c.error) << c.line;
    } else {
      ASSERT_FALSE(plan.error) << c.line;
      EXPECT_EQ(CommandTexts(plan.value),
                (std::vector<std::string>{c.command, "ip route 10.1.0.0 255.255.0.0 Wireguard0 auto"}))
          << c.line;
    }
    EXPECT_EQ(parsed.routes, (std::vector<netaddr::Ipv4Network>{{0x0A010000, 16}})) << c.line;
    EXPECT_EQ(parsed.preview.shownInvalidLines, std::vector<std::string>{c.line}) << c.line;
    EXPECT_EQ(parsed.preview.routeLines, 1u) << c.line;
  }
}

TEST(RouteListTest, AHugeInvalidLineIsQuotedByItsBeginning) {
  std::string console;
  // One line of 1,048,576 characters without a line feed; the error quotes the first 80 and marks
  // the cut with three dots.
  const Result<RouteListPlan> plan = PlanQuietly(std::string(1 << 20, 'x'), {}, &console);

  EXPECT_EQ(plan.value.invalidLines.Text(), "line has invalid format: '" + std::string(80, 'x') + "...'");
}

TEST(RouteListTest, AnEmptyTextHasNothing) {
  std::string console;
  // Lines that are empty without a carriage return are passed over silently: no error member and
  // no console text, unlike the blank CRLF line in the first test.
  const Result<RouteListPlan> plan = PlanQuietly("\n\n", {}, &console);
  EXPECT_FALSE(plan.error);
  EXPECT_FALSE(plan.value.hasRouteLines);
  EXPECT_FALSE(plan.value.invalidLines);
  EXPECT_TRUE(console.empty());
}

}  // namespace
}  // namespace mirelo::mirelorestapi
