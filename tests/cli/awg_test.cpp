// The awg commands on firmware before and after AWG 2.0: what the file is, the connection's name,
// and an existing connection's values set from a file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>

#include "tests/cli/cli_fixture.h"
#include "tests/support/awg_conf.h"
#include "tests/support/data_file.h"

namespace mirelo::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Watched by the refusal test to see that no file was handed to the router for import.
constexpr const char* kImportPath = "/rci/interface/wireguard/import";

// A file with the nine AWG 1.0 values and then `more` lines.
std::string Conf(const std::string& more) {
  return AwgConf(kFirstGenerationLines + more);
}

// Holds all seven fields that AWG 2.0 adds, so a message that lists them has to name S3, S4 and I1
// to I5.
constexpr const char* kAllSecondGenerationFields =
    "S3 = 15\nS4 = 16\nI1 = <b 0xf6ab><r 16>\nI2 = <t>\nI3 = <r 2>\nI4 = <r 3>\nI5 = <r 4>\n";

// An existing connection whose Jc and S3 differ from every file below.
router_sim::Interface ExistingConnection() {
  // The values are in the order of the asc command: Jc is 9 and S3 is 7, where the files give 4
  // and 15. S4 is 8 and I1 is <t>, so a test can see which values a file replaces and which stay.
  auto interface = router_sim::RouterSim::SampleWireguard(4);
  interface.wireguard->asc = router_sim::Asc{"9", "10", "50", "1", "2", "1", "2", "3", "4", "7", "8", "<t>"};
  return interface;
}

router_sim::Options NewFirmware() {
  router_sim::Options options;
  // The lowest release that takes AWG 2.0 fields according to the refusal text below, which asks
  // for 5.01.A.3 or newer.
  options.release = "5.01.A.3.0-0";
  return options;
}

class AwgNewFirmwareTest : public CliTest {
 protected:
  AwgNewFirmwareTest() : CliTest(NewFirmware()) {}
};

// Each file is created twice, once for the console text and once for JSON. A range such as 100-200
// in H2 is enough to make a file AWG 2.0, and just the fields that need the newer generation are
// listed. The line shortens the run I1 to I5 but writes out a pair such as I1, I2.
TEST_F(AwgNewFirmwareTest, CreateSaysWhatTheFileIsOnTheConsoleAndInJson) {
  struct Case {
    const char* more;
    const char* line;
    const char* generation;
    std::vector<std::string> fields;
  };
  const std::vector<Case> cases = {
      {"", "AWG 1.0", "1.0", {}},
      {kAllSecondGenerationFields,
       "AWG 2.0: S3, S4, I1\u2013I5",
       "2.0",
       {"S3", "S4", "I1", "I2", "I3", "I4", "I5"}},
      {"H2 = 100-200\nH4 = 4000000000-4294967295\nI1 = <t>\nI2 = <t>\n",
       "AWG 2.0: H2, H4, I1, I2",
       "2.0",
       {"H2", "H4", "I1", "I2"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.line);
    const std::string file = files_.WriteFile("vpn.conf", Conf(test.more));
    const MireloRun text = Run({"awg", "create", "--no-wait", file});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_EQ(text.out, "Wireguard1\n");
    // The line breaks on both sides require a whole line, so "AWG 1.0" cannot pass as part of a
    // longer one. The description goes to stderr and leaves stdout with nothing but the interface
    // name.
    EXPECT_THAT(text.err, HasSubstr(std::string("\n") + test.line + "\n"));
    // The same file would be refused as a duplicate while its interface exists; removing it also
    // frees the name Wireguard1 for the next run.
    sim_.RemoveInterface("Wireguard1");

    const MireloRun json = Run({"--json", "awg", "create", "--no-wait", file});
    ASSERT_EQ(json.status, 0) << json.err;
    const nlohmann::json document = nlohmann::json::parse(json.out);
    EXPECT_EQ(document["interface"], "Wireguard1");
    EXPECT_EQ(document["generation"], test.generation);
    EXPECT_EQ(document["fields"], nlohmann::json(test.fields));
    sim_.RemoveInterface("Wireguard1");
  }
}

TEST_F(CliTest, CreateSaysSoWhenTheFileHoldsNoAwgFields) {
  // With --json a failure still leaves a JSON document with an "error" on stdout, while the
  // readable message goes to stderr.
  const MireloRun run = Run({"--json", "awg", "create", "--no-wait", DataFile("awg/plain.conf")});
  EXPECT_EQ(run.status, 1);
  EXPECT_THAT(run.err, HasSubstr("The file holds no AWG fields\n"));
  EXPECT_THAT(nlohmann::json::parse(run.out)["error"].get<std::string>(), HasSubstr("Jc"));
}

TEST_F(CliTest, CreateNamesTheConnectionAsGivenOrAfterTheFile) {
  const std::string file = files_.WriteFile("vpn.conf", Conf(""));
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{}, "vpn"},
      {{"--name", "Мой VPN дома"}, "Мой VPN дома"},
  };
  // Here name holds the extra command-line arguments, not the name itself. The first case adds
  // none, and the connection is then called "vpn" after vpn.conf without its extension.
  for (const auto& [name, description] : cases) {
    SCOPED_TRACE(description);
    std::vector<std::string> arguments{"awg", "create", "--no-wait", file};
    arguments.insert(arguments.end(), name.begin(), name.end());
    const MireloRun run = Run(arguments);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(sim_.GetInterface("Wireguard1")->description, description);
    sim_.RemoveInterface("Wireguard1");
  }
}

// The same comparison and command as a creation, under both spellings of the command.
TEST_F(AwgNewFirmwareTest, ConfigureSetsAnExistingConnectionsValues) {
  struct Case {
    std::vector<std::string> command;
    const char* more;
    const char* asc;
  };
  // A file with AWG 1.0 values alone sends nine values, with Jc going from 9 to 4. The second file
  // adds S3 and I1, so the command carries all sixteen: S3 becomes 15, S4 keeps the connection's 8
  // because the file does not give it, and I2 to I5 are sent as empty strings.
  const std::vector<Case> cases = {
      {{"configure-awg"}, "", "interface Wireguard4 wireguard asc 4 10 50 1 2 1 2 3 4"},
      {{"awg", "configure"},
       "S3 = 15\nI1 = <b 0xf6ab><r 16>\n",
       "interface Wireguard4 wireguard asc 4 10 50 1 2 1 2 3 4 15 8 \"<b 0xf6ab><r 16>\" \"\" \"\" \"\" "
       "\"\""},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.asc);
    // Puts the starting values back for each case, since the run before changed them on the
    // simulator.
    sim_.AddInterface(ExistingConnection());
    sim_.ClearRequests();
    std::vector<std::string> arguments = test.command;
    arguments.insert(arguments.end(), {"--json", "--interface-id", "Wireguard4",
                                       files_.WriteFile("vpn.conf", Conf(test.more))});
    const MireloRun run = Run(arguments);
    ASSERT_EQ(run.status, 0) << run.err;
    // The list must match exactly: one asc command and then the save, with no other command
    // before, between or after.
    EXPECT_THAT(sim_.Commands(), ElementsAre(test.asc, "system configuration save"));
    const nlohmann::json document = nlohmann::json::parse(run.out);
    EXPECT_EQ(document["interface"], "Wireguard4");
    EXPECT_EQ(document["generation"], test.more[0] == '\0' ? "1.0" : "2.0");

    // The router holds the file now: a second run sends nothing.
    sim_.ClearRequests();
    EXPECT_EQ(Run(arguments).status, 0);
    EXPECT_THAT(sim_.Commands(), IsEmpty());
  }
}

// The refusal of a file whose peer an interface has already names a command that takes the file.
TEST_F(AwgNewFirmwareTest, TheDuplicateRefusalNamesAWorkingCommand) {
  const std::string file = files_.WriteFile("vpn.conf", Conf(kAllSecondGenerationFields));
  ASSERT_EQ(Run({"awg", "create", "--no-wait", file}).status, 0);
  const MireloRun again = Run({"awg", "create", "--no-wait", file});
  EXPECT_EQ(again.status, 1);
  // The match holds iterators into again.err, so that string must stay alive and unchanged while
  // the captures are read.
  std::smatch suggested;
  ASSERT_TRUE(std::regex_search(again.err, suggested,
                                std::regex("Use (configure-awg) command instead with "
                                           "(--interface-id) (\\S+) flag")))
      << again.err;
  EXPECT_EQ(suggested[3], "Wireguard1");
  // Runs what the message suggests, built from the captured command, flag and interface, so a
  // wrong word in the message makes this run fail.
  const MireloRun configured = Run({suggested[1], suggested[2], suggested[3], file});
  EXPECT_EQ(configured.status, 0) << configured.err;
  EXPECT_EQ(configured.out, "Wireguard1\n");
}

// Refusals come before anything is sent: an AWG 2.0 file on older firmware (created or configured),
// an interface the router does not have, and a file with a field of neither generation.
TEST_F(CliTest, AwgRefusalsComeBeforeAnythingIsSent) {
  // Gives the configure cases a real Wireguard4, so they are refused for the file or the firmware
  // and not for a missing interface.
  sim_.AddInterface(ExistingConnection());
  const std::string second = files_.WriteFile("g2.conf", Conf(kAllSecondGenerationFields));
  const std::string unknown = files_.WriteFile("g3.conf", Conf("header-protection-key = abc\n"));
  const std::string tooOld =
      "the file's AWG 2.0 fields (S3, S4, I1, I2, I3, I4, I5) need router firmware 5.01.A.3 or newer, and "
      "the "
      "router runs 4.01.C.7.0-0";
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"awg", "create", second}, tooOld},
      {{"configure-awg", "--interface-id", "Wireguard4", second}, tooOld},
      {{"configure-awg", "--interface-id", "Wireguard9", files_.WriteFile("g1.conf", Conf(""))},
       "Wireguard9"},
      {{"awg", "configure", "--interface-id", "Wireguard4", unknown},
       "unknown AWG field(s) in the file: header-protection-key"},
      {{"awg", "create", unknown}, "unknown AWG field(s) in the file: header-protection-key"},
  };
  for (const auto& [arguments, error] : cases) {
    SCOPED_TRACE(error);
    sim_.ClearRequests();
    const MireloRun run = Run(arguments);
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.err, HasSubstr(error));
    EXPECT_EQ(run.out, "");
    EXPECT_THAT(sim_.Commands(), IsEmpty());
    EXPECT_THAT(RequestsTo("POST", kImportPath), IsEmpty());
  }
  // Compares with a freshly built sample, which shows that none of the refused runs changed the
  // connection's values.
  EXPECT_EQ(sim_.GetInterface("Wireguard4")->wireguard->asc, ExistingConnection().wireguard->asc);
}

// The parameters are AWG's, their generations AWG 1.0 and 2.0, and no other product is named.
TEST_F(CliTest, AwgHelpCallsTheParametersAwg) {
  const MireloRun run = Run({"awg", "--help"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.substr(0, run.out.find('\n')), "AWG connections (AWG 1.0 and 2.0)");
  EXPECT_THAT(run.out, HasSubstr("configure"));
}

}  // namespace
}  // namespace mirelo::testing
