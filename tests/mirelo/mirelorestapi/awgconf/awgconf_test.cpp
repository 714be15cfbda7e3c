/*
 * Runs the import and configure operations of Awg() against a simulated router and checks the
 * returned error, the console text and what the simulator received. The fixture wraps both
 * operations, so that each call leaves its console output in output_. A test first prepares the
 * simulator with interfaces, faults or a firmware release, then runs an operation, then reads the
 * recorded requests and commands. Import is judged by its POST requests, configure by the command
 * lines it sends. Refused input must leave those records empty, which is how the tests prove that
 * a check ran before sending.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "mirelo/crypto/digest.h"
#include "mirelo/mirelorestapi/awgconf/keenetic_awgconf.h"
#include "mirelo/platform/files.h"
#include "tests/mirelo/mirelorestapi/interface/interface_fixture.h"

namespace mirelo::mirelorestapi {
namespace {

using mirelo::testing::ReplyFault;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

constexpr const char* kImportPath = "/rci/interface/wireguard/import";

// Holds the helpers shared by the plain tests and by the parameterised ConfigureFailures below.
// Simulator, session and file helpers come from InterfaceFixture.
class AwgconfTest : public mirelo::testing::InterfaceFixture {
 protected:
  // The result is assigned inside the lambda because CaptureStdout itself returns the printed
  // text. Each call replaces output_, so a test has to check it before calling again.
  Result<mirelorestapimodels::CreatedInterface> Import(const std::string& path, const std::string& name) {
    Result<mirelorestapimodels::CreatedInterface> created;
    output_ = CaptureStdout([&] { created = Awg().AddInterface(path, name); });
    return created;
  }

  Error Configure(const std::string& path, const std::string& id) {
    Error error;
    output_ = CaptureStdout([&] { error = Awg().ConfigureOrUpdateInterface(path, id); });
    return error;
  }

  // A router interface holding the given AWG values.
  void AddInterfaceWithAsc(const router_sim::Asc& asc) {
    // The argument 4 gives the interface the id Wireguard4, which the configure tests pass in.
    auto interface = router_sim::RouterSim::SampleWireguard(4);
    interface.wireguard->asc = asc;
    sim_.AddInterface(interface);
    // Starts the record afresh, so that what a test reads later came from the operation under
    // test.
    sim_.ClearRequests();
  }

  // awg.conf's values: 4 10 50 1 2 1 2 3 4.
  static router_sim::Asc AwgConfAsc() { return {"4", "10", "50", "1", "2", "1", "2", "3", "4"}; }

  // Console text of the latest Import or Configure call, not a running log.
  std::string output_;
};

TEST_F(AwgconfTest, ImportSendsTheWholeFileAndReturnsTheNewId) {
  const std::string path = DataFile("awg.conf");
  auto created = Import(path, "");
  ASSERT_FALSE(created.error) << created.error.Text();
  EXPECT_EQ(created.value.Created, "Wireguard0");
  // Has to stop the test on a mismatch, since the next line reads the first entry.
  ASSERT_EQ(created.value.Status.size(), 1u);
  EXPECT_EQ(created.value.Status.front().Message, "\"Wireguard0\": imported settings.");
  EXPECT_THAT(output_,
              ::testing::StartsWith("\u231b   Adding interface from the config file ...\n"
                                    "\u2705   Adding interface from the config file completed after "));

  const auto requests = RequestsTo("POST", kImportPath);
  ASSERT_EQ(requests.size(), 1u);
  // The expected body is built from the file's own bytes, so any change to the content on its way,
  // even to a comment or a line end, fails the comparison. The body is compared as text, which
  // also fixes the order of its keys.
  const std::string content = platform::ReadWholeFile(path).value;
  EXPECT_EQ(requests.front().body,
            R"({"import":")" + crypto::Base64(content) + R"(","name":"","filename":"awg.conf"})");
  // The private key never travels in the clear.
  EXPECT_THAT(requests.front().body, ::testing::Not(HasSubstr("yAnz5TF")));
  // The key must not reach the console either, where progress lines are printed.
  EXPECT_THAT(output_, ::testing::Not(HasSubstr("yAnz5TF")));

  // Imported down, without global IP, and nothing saved on top.
  const auto interface = sim_.GetInterface("Wireguard0");
  // Guards the dereference below, as the lookup may find no interface.
  ASSERT_TRUE(interface);
  EXPECT_FALSE(interface->up);
  // Not even a save command may follow, because the import works through its own request alone.
  EXPECT_THAT(sim_.Commands(), IsEmpty());
}

TEST_F(AwgconfTest, ImportNamesTheFileByTheConnectionNameOrThePath) {
  // The connection name travels in "filename" and replaces the file's own name there, while "name"
  // stays empty.
  ASSERT_FALSE(Import(DataFile("plain.conf"), "Office VPN").error);
  EXPECT_THAT(RequestsTo("POST", kImportPath).back().body,
              HasSubstr(R"("name":"","filename":"Office VPN"})"));
  // On Linux a backslash is an ordinary character, so this is one file whose name contains it. The
  // import still cuts there: "dir\home.conf" is sent as "home.conf".
  const std::string windowsStyle = WriteConf("dir\\home.conf", "[Interface]\n");
  (void)Import(windowsStyle, "");  // the router refuses this file; only the name it was sent under matters
  // The first import's request is still on record, so only the last one belongs to this call.
  EXPECT_THAT(RequestsTo("POST", kImportPath).back().body, HasSubstr(R"("filename":"home.conf"})"));
}

TEST_F(AwgconfTest, ImportOfAMissingFileSendsNothing) {
  auto created = Import(files_.Path() + "/absent.conf", "");
  EXPECT_EQ(created.error.Text(), "open " + files_.Path() + "/absent.conf: No such file or directory");
  EXPECT_TRUE(sim_.Requests().empty());
  // The file is read before the step starts, so no progress line appears for a step that never
  // ran.
  EXPECT_EQ(output_, "");
}

// JSON carries only UTF-8 text: a file name that is not is refused before anything is sent.
TEST_F(AwgconfTest, ImportRefusesAFileNameThatIsNotUtf8) {
  // The byte e9 opens a three-byte sequence in UTF-8, but a dot follows it, so the name cannot be
  // decoded. The error shows the byte as an escape to stay printable.
  const std::string path = WriteConf("latin1-\xe9.conf", "[Interface]\n");
  EXPECT_EQ(Import(path, "").error.Text(), "file name \"latin1-\\xe9.conf\" is not valid UTF-8 text");
  EXPECT_TRUE(sim_.Requests().empty());
}

TEST_F(AwgconfTest, ImportErrorEntriesAreCombined) {
  // Of the three entries only the two errors reach the text, each as "status - code - ident -
  // message" and joined by "; ". The warning between them is skipped.
  sim_.AddFault(ReplyFault("POST", kImportPath, 200,
                           R"({"created": "", "status": [
                               {"status": "error", "code": "1", "ident": "A", "message": "first"},
                               {"status": "warning", "code": "2", "ident": "B", "message": "ignored"},
                               {"status": "error", "code": "3", "ident": "C", "message": "second"}]})"));
  auto created = Import(DataFile("awg.conf"), "");
  EXPECT_EQ(created.error.Text(), "error - 1 - A - first; error - 3 - C - second");
  // The reply's entries are handed back along with the error, the warning included.
  EXPECT_EQ(created.value.Status.size(), 3u);
  EXPECT_THAT(output_, HasSubstr("Adding interface from the config file failed after "));
}

// An empty file holds no AWG fields to object to, so it passes the local checks and is sent. The
// "error - " form shows that the refusal came from the router's status entries.
TEST_F(AwgconfTest, ImportRefusedByTheRouterForAnUnreadableFile) {
  auto created = Import(WriteConf("empty.conf", ""), "");
  EXPECT_THAT(created.error.Text(), ::testing::StartsWith("error - "));
  EXPECT_EQ(created.value.Created, "");
}

TEST_F(AwgconfTest, ImportReplyWithoutErrorsSucceedsEvenWithoutId) {
  // The HTTP code is 500 on purpose: the outcome follows the status entries in the body, and an
  // entry of status "message" is no error.
  sim_.AddFault(
      ReplyFault("POST", kImportPath, 500, R"({"status": [{"status": "message", "message": "m"}]})"));
  auto created = Import(DataFile("awg.conf"), "");
  EXPECT_FALSE(created.error) << created.error.Text();
  EXPECT_EQ(created.value.Created, "");
}

TEST_F(AwgconfTest, ImportReplyThatIsNotJsonFails) {
  // A reply with code 200 is no success by itself; the body must parse as JSON.
  sim_.AddFault(ReplyFault("POST", kImportPath, 200, "<html>"));
  EXPECT_THAT(Import(DataFile("awg.conf"), "").error.Text(), HasSubstr("parse error"));
}

// The import is never sent twice: after a lost reply the interface list tells whether it happened.
TEST_F(AwgconfTest, ImportWhoseReplyIsLostIsNeverSentAgain) {
  // In the first round the router carries out the import and only the reply is lost. In the second
  // the connection closes before anything is done. The caller sees the same broken connection both
  // times, so only the interface list can tell them apart.
  for (const bool routerActed : {true, false}) {
    // Clears the first round's interface, so that the second round starts without Wireguard0.
    sim_.RemoveInterface("Wireguard0");
    sim_.ClearFaults();
    // The count of -1 keeps the fault on every matching request, so a second import would fail as
    // well and show up in the count below.
    router_sim::Fault lost{
        .method = "POST", .path_prefix = kImportPath, .count = -1, .close_connection = true};
    lost.pass_through = routerActed;
    sim_.AddFault(lost);
    sim_.ClearRequests();

    auto created = Import(DataFile("awg.conf"), "");
    EXPECT_EQ(RequestsTo("POST", kImportPath).size(), 1u) << routerActed;
    if (routerActed) {
      // The id cannot come from the lost reply, so it has to be found in the router's interface
      // list.
      EXPECT_FALSE(created.error) << created.error.Text();
      EXPECT_EQ(created.value.Created, "Wireguard0");
      EXPECT_TRUE(sim_.GetInterface("Wireguard0"));
    } else {
      EXPECT_THAT(created.error.Text(),
                  HasSubstr("the reply to the import was lost and it is unknown whether the "
                            "router made the interface; look at the router's interface list"));
      EXPECT_FALSE(sim_.GetInterface("Wireguard0"));
    }
    // A repeated import would have made a second interface under the next id.
    EXPECT_FALSE(sim_.GetInterface("Wireguard1")) << routerActed;
  }
}

// The nine AWG 1.0 fields plus S3, S4 and I1. The tag <c> in I1 starts at position 9, counted from
// 1, because <b 0x01> takes up eight characters.
constexpr const char* kSecondGenerationConf =
    "[Interface]\nPrivateKey = k\nAddress = 10.8.0.2/32\nJc = 4\nJmin = 10\nJmax = 50\nS1 = 1\nS2 = 2\n"
    "H1 = 1\nH2 = 2\nH3 = 3\nH4 = 4\nS3 = 5\nS4 = 6\nI1 = <b 0x01><c>\n";

// The file's AWG fields are read, checked and judged against the firmware before the import.
TEST_F(AwgconfTest, ImportRefusesBeforeSendingWhatTheRouterWouldTakeOnlyInPart) {
  // The error is compared as a whole text, so a change of wording in the program has to be
  // repeated here.
  struct Case {
    const char* what;
    const char* release;
    const char* conf;
    const char* error;
  };
  // One present AWG field makes all nine required: with Jc and Jmin given, the error lists the
  // other seven in their fixed order. The first row fails on the release alone, as 5.01.A.2 is
  // older than 5.01.A.3.
  for (const Case& given : {
           Case{
               "second generation on old firmware", "5.01.A.2.0-0", kSecondGenerationConf,
               "the file's AWG 2.0 fields (S3, S4, I1) need router firmware 5.01.A.3 or newer, and the "
               "router "
               "runs 5.01.A.2.0-0: update the router's firmware, or use a file with the AWG 1.0 fields alone "
               "(Jc, Jmin, Jmax, S1, S2 and H1-H4 as single numbers); nothing was sent"},
           Case{"unknown field", "5.01.A.3.0-0", "[Interface]\nJc = 4\nrandom-trailers = 1\n",
                "unknown AWG field(s) in the file: random-trailers"},
           Case{"part of the nine", "5.01.A.3.0-0", "[Interface]\nJc = 4\nJmin = 10\n",
                "missing AWG field(s) in the file: Jmax, S1, S2, H1, H2, H3, H4"},
           Case{"bad tag", "5.01.A.3.0-0",
                "[Interface]\nJc = 4\nJmin = 10\nJmax = 50\nS1 = 1\nS2 = 2\nH1 = 1\nH2 = 2\nH3 = 3\n"
                "H4 = 4\nI1 = <b 0x1>\n",
                "I1: tag \"<b 0x1>\" at position 1 has an odd number of hex digits"},
           Case{"unreadable file", "5.01.A.3.0-0", "[Interface\n", "unclosed section: [Interface"},
       }) {
    // The release is planted in the session's cache before the import, which judges the file's
    // fields against it.
    Session().Cache().UpdateRuntime(
        [&](config::Runtime& runtime) { runtime.RouterInfo.Version.Release = given.release; });
    sim_.ClearRequests();
    EXPECT_EQ(Import(WriteConf("f.conf", given.conf), "").error.Text(), given.error) << given.what;
    EXPECT_THAT(RequestsTo("POST", kImportPath), IsEmpty()) << given.what;
    // A refusal by the local checks comes before the progress line is printed.
    EXPECT_EQ(output_, "") << given.what;
  }
}

// A release the program cannot read refuses nothing; a refusal by the router then says the firmware
// may be too old.
TEST_F(AwgconfTest, ImportOnAnUnreadableReleaseSendsAndExplainsARefusal) {
  for (const std::string release : {"", "odd"}) {
    Session().Cache().UpdateRuntime(
        [&](config::Runtime& runtime) { runtime.RouterInfo.Version.Release = release; });
    // Without this, the first round's fault would still be in place in the second.
    sim_.ClearFaults();
    sim_.AddFault(
        ReplyFault("POST", kImportPath, 200,
                   R"({"created": "", "status": [{"status": "error", "code": "75507473", )"
                   R"("ident": "Wireguard::Interface", "message": "unable to import configuration."}]})"));
    EXPECT_EQ(
        Import(WriteConf("f.conf", kSecondGenerationConf), "").error.Text(),
        "error - 75507473 - Wireguard::Interface - unable to import configuration.; the router's firmware "
        "(release \"" +
            release +
            "\", which this program cannot read) may be too old for the file's AWG "
            "2.0 fields (S3, S4, I1): they need firmware 5.01.A.3 or newer")
        << release;
    // The doubtful tag only causes a warning, and the file is sent all the same.
    EXPECT_THAT(output_, HasSubstr("Warning: I1: tag \"<c>\" at position 9 is refused by some firmware"))
        << release;
  }
}

TEST_F(AwgconfTest, ConfigureSendsNothingWhenAllNineMatch) {
  AddInterfaceWithAsc(AwgConfAsc());
  EXPECT_FALSE(Configure(DataFile("awg.conf"), "Wireguard4"));
  EXPECT_THAT(sim_.Commands(), IsEmpty());
  EXPECT_THAT(output_, ::testing::Not(HasSubstr("Configuring")));
  EXPECT_EQ(sim_.SaveCount(), 0);
}

TEST_F(AwgconfTest, ConfigureSendsAllNineWhenOneDiffers) {
  router_sim::Asc asc = AwgConfAsc();
  // The file says 4 here, while the other eight values stay equal.
  asc.h4 = "5";
  AddInterfaceWithAsc(asc);
  ASSERT_FALSE(Configure(DataFile("awg.conf"), "Wireguard4"));
  // A single difference sends the full list, since one command carries all nine values in order.
  // The save comes after it, so that the new values are in the saved configuration checked below.
  EXPECT_THAT(sim_.Commands(), ElementsAre("interface Wireguard4 wireguard asc 4 10 50 1 2 1 2 3 4",
                                           "system configuration save"));
  EXPECT_THAT(output_,
              HasSubstr("\u2705   Configuring Wireguard4 interface with ASC parameters completed after "));
  EXPECT_EQ(sim_.GetSavedInterface("Wireguard4")->wireguard->asc, AwgConfAsc());
}

TEST_F(AwgconfTest, ConfigureComparesTexts) {
  router_sim::Asc asc = AwgConfAsc();
  // Equal to the file's 4 as a number but not as text, so it counts as a difference and gives two
  // commands: the values and the save.
  asc.jc = "04";
  AddInterfaceWithAsc(asc);
  ASSERT_FALSE(Configure(DataFile("awg.conf"), "Wireguard4"));
  EXPECT_EQ(sim_.Commands().size(), 2u);
}

TEST_F(AwgconfTest, ConfigureTakesValuesWithoutInlineComments) {
  AddInterfaceWithAsc(AwgConfAsc());
  // The file's Jc must be read as 5, without the text after the hash sign. The router holds 4, so
  // this difference alone triggers the command.
  const std::string path = WriteConf("comments.conf",
                                     "[Interface]\nJc = 5 # more junk\nJmin = 10\nJmax = 50\nS1 = 1\nS2 = "
                                     "2\nH1 = 1\nH2 = 2\nH3 = 3\nH4 = 4\n");
  ASSERT_FALSE(Configure(path, "Wireguard4"));
  EXPECT_THAT(sim_.Commands(), ElementsAre("interface Wireguard4 wireguard asc 5 10 50 1 2 1 2 3 4",
                                           "system configuration save"));
}

TEST_F(AwgconfTest, ConfigureReadsARelativePathFromTheWorkingDirectory) {
  AddInterfaceWithAsc(AwgConfAsc());
  // The file has no Jc, so the missing key error proves that the relative path was found and the
  // file parsed.
  const std::string relative = std::filesystem::relative(DataFile("plain.conf")).string();
  EXPECT_EQ(Configure(relative, "Wireguard4").Text(),
            "error when getting key of section \"Interface\": key \"Jc\" not exists");
}

TEST_F(AwgconfTest, ConfigureAfterImportingAPlainFileFailsAndKeepsTheInterface) {
  const auto created = Import(DataFile("plain.conf"), "");
  ASSERT_FALSE(created.error) << created.error.Text();
  EXPECT_EQ(Configure(DataFile("plain.conf"), created.value.Created).Text(),
            "error when getting key of section \"Interface\": key \"Jc\" not exists");
  // A failed configure does not undo the import before it.
  EXPECT_TRUE(sim_.GetInterface(created.value.Created));
  EXPECT_THAT(sim_.Commands(), IsEmpty());
}

struct ConfigureFailure {
  const char* what;
  const char* conf;  // file content; empty for awg.conf
  const char* path;  // "" for the written file
  const char* id;
  const char* error;
};

class ConfigureFailures : public AwgconfTest, public ::testing::WithParamInterface<ConfigureFailure> {};

TEST_P(ConfigureFailures, SendNothing) {
  // The router does hold Wireguard4, so a row that names it fails through its own input and not
  // through a missing interface.
  AddInterfaceWithAsc(router_sim::Asc::PlainWireguard());
  const ConfigureFailure& failure = GetParam();
  const std::string written =
      *failure.conf == '\0' ? DataFile("awg.conf") : WriteConf("f.conf", failure.conf);
  // The word "written" stands for the file prepared above. Any other text is passed on as it is,
  // which is how the first row hands over an empty path.
  const std::string path = std::string(failure.path) == "written" ? written : failure.path;
  EXPECT_EQ(Configure(path, failure.id).Text(), failure.error) << failure.what;
  EXPECT_THAT(sim_.Commands(), IsEmpty());
}

// Ids and keys are matched by exact case, so "wireguard4" and "jc" are both unknown. The last row
// shows why values must be single numbers: "4 5" would put ten words into a command that takes
// nine.
INSTANTIATE_TEST_SUITE_P(
    Inputs, ConfigureFailures,
    ::testing::Values(
        ConfigureFailure{"empty path", "", "", "Wireguard4", "conf-file flag is required"},
        ConfigureFailure{"empty id", "", "written", "", "no interface id given: nothing was sent"},
        ConfigureFailure{"unknown id", "", "written", "wireguard4",
                         "keenetic router doesn't have interface with id 'wireguard4'. Verify that you "
                         "specified correct ID"},
        ConfigureFailure{"key in lower case", "[Interface]\njc = 4\n", "written", "Wireguard4",
                         "unknown AWG field(s) in the file: jc"},
        ConfigureFailure{"no Interface section", "[Peer]\n", "written", "Wireguard4",
                         "section \"Interface\" does not exist"},
        ConfigureFailure{
            "value that would add words to the command",
            "[Interface]\nJc = 4 5\nJmin = 1\nJmax = 1\nS1 = 1\nS2 = 1\nH1 = 1\nH2 = 2\nH3 = 3\nH4 = 4\n",
            "written", "Wireguard4", "Jc value \"4 5\" is not a number from 0 to 4294967295"}));

}  // namespace
}  // namespace mirelo::mirelorestapi
