// The AWG connection's creation from a file, on firmware before and after the second generation.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "mirelo/mirelorestapi/awgconf/keenetic_awgconf.h"
#include "tests/mirelo/mirelorestapi/interface/interface_fixture.h"
#include "tests/support/awg_conf.h"

namespace mirelo::mirelorestapi {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

using mirelo::testing::kNewFirmware;
using mirelo::testing::kOldFirmware;

constexpr const char* kWireguardImportPath = "/rci/interface/wireguard/import";

// A file with the nine first values and then `more` lines.
std::string Conf(const std::string& more) {
  return mirelo::testing::AwgConf(mirelo::testing::kFirstGenerationLines + more);
}

struct Firmware {
  const char* release;
  bool asNumbers;  // the saved configuration shows numbers as JSON numbers
};

class AwgGenerationsTest : public mirelo::testing::InterfaceFixture,
                           public ::testing::WithParamInterface<Firmware> {
 protected:
  // Options() is static because it runs before the base class, and so the object, is built.
  AwgGenerationsTest() : InterfaceFixture(Options(GetParam())) {}

  static router_sim::Options Options(const Firmware& firmware) {
    router_sim::Options options;
    options.release = firmware.release;
    options.asc_numbers = firmware.asNumbers;
    return options;
  }

  // Compared as a std::string, so the text decides and not the address of a literal.
  bool NewFirmware() const { return std::string(GetParam().release) == kNewFirmware; }

  // The AWG part of the creation: the duplicate check, the import and the parameters.
  Result<std::string> Create(const std::string& path) {
    Result<std::string> id;
    CaptureStdout([&] {
      // Each condition stores the error and tests it in one step. The return leaves just the
      // lambda, so a failed check skips the import and a failed import skips the configuration,
      // and Create then hands back the error.
      if ((id.error = Checks().CheckAWGInterfaceExistsFromConfFile(path))) return;
      const auto created = Awg().AddInterface(path, "");
      if ((id.error = created.error)) return;
      id.value = created.value.Created;
      // The id is stored before this last step, so it is set even when the configuration fails.
      id.error = Awg().ConfigureOrUpdateInterface(path, id.value);
    });
    return id;
  }

  // Follows the pointer and the optional part unchecked: call it for an interface that exists and
  // has AWG values, hence the ASSERT on the creation before each use.
  router_sim::Asc RunningAsc(const std::string& id) const { return *sim_.GetInterface(id)->wireguard->asc; }
};

// Files the router takes on every firmware: created, every value as the file gives it, no command
// on top since the import read them all.
TEST_P(AwgGenerationsTest, FirstGenerationIsCreatedAsTheFileGivesIt) {
  for (const std::string name : {"awg.conf", "Мой VPN дома.conf"}) {
    const Result<std::string> created = Create(WriteConf(name, Conf("")));
    ASSERT_FALSE(created.error) << name << ": " << created.error.Text();
    // The description is the file name without ".conf", which is 5 bytes. Cutting bytes is right
    // for the Cyrillic name too, as the ending is plain ASCII.
    EXPECT_EQ(sim_.GetInterface(created.value)->description, name.substr(0, name.size() - 5));
    EXPECT_THAT(RequestsTo("POST", kWireguardImportPath).back().body,
                HasSubstr("\"filename\":\"" + name + "\""));
    const router_sim::Asc asc = RunningAsc(created.value);
    EXPECT_EQ((std::vector{asc.jc, asc.jmin, asc.jmax, asc.s1, asc.s2, asc.h1, asc.h2, asc.h3, asc.h4}),
              (std::vector<std::string>{"4", "10", "50", "1", "2", "1", "2", "3", "4"}));
    EXPECT_THAT(sim_.Commands(), IsEmpty()) << name;
    // The next file has the same contents, so an interface left here could be met by the duplicate
    // check in Create().
    sim_.RemoveInterface(created.value);
  }
}

struct SecondGenerationFile {
  const char* what;
  const char* more;
  const char* fields;   // as the refusal on older firmware names them
  router_sim::Asc asc;  // what the newer firmware holds after the creation
};

const SecondGenerationFile kSecondGenerationFiles[] = {
    {"padding", "S3 = 15\nS4 = 16\n", "S3, S4", {"4", "10", "50", "1", "2", "1", "2", "3", "4", "15", "16"}},
    {"signatures",
     "I1 = <b 0xf6ab3267fa><r 16><t>\nI2 = <rc 8><rd 4>\n",
     "I1, I2",
     {"4", "10", "50", "1", "2", "1", "2", "3", "4", "0", "0", "<b 0xf6ab3267fa><r 16><t>", "<rc 8><rd 4>"}},
    {"H ranges",
     "H1 = 100-200\nH4 = 4000000000-4294967295\n",
     "H1, H4",
     {"4", "10", "50", "1", "2", "100-200", "2", "3", "4000000000-4294967295", "0", "0"}},
};

TEST_P(AwgGenerationsTest, SecondGenerationNeedsTheNewerFirmware) {
  for (const SecondGenerationFile& file : kSecondGenerationFiles) {
    const Result<std::string> created = Create(WriteConf("g2.conf", Conf(file.more)));
    if (NewFirmware()) {
      ASSERT_FALSE(created.error) << file.what << ": " << created.error.Text();
      EXPECT_EQ(RunningAsc(created.value), file.asc) << file.what;
      sim_.RemoveInterface(created.value);
    } else {
      // The whole text is compared, so the refusal must list exactly the fields that need newer
      // firmware and state the release the router reported.
      EXPECT_EQ(
          created.error.Text(),
          std::string("the file's AWG 2.0 fields (") + file.fields +
              ") need router firmware 5.01.A.3 or newer, and the router runs 4.01.C.7.0-0: update the "
              "router's firmware, or use a file with the AWG 1.0 fields alone (Jc, Jmin, Jmax, S1, S2 and "
              "H1-H4 as single numbers); nothing was sent")
          << file.what;
      EXPECT_THAT(RequestsTo("POST", kWireguardImportPath), IsEmpty()) << file.what;
    }
    // Holds on both branches for different reasons: older firmware was refused before any sending,
    // and on newer firmware the import already set every value, which leaves nothing to configure.
    EXPECT_THAT(sim_.Commands(), IsEmpty()) << file.what;
  }
}

// Nothing of such a file reaches the router, whatever its firmware.
TEST_P(AwgGenerationsTest, AFaultyFileIsRefusedBeforeTheImport) {
  struct Case {
    const char* more;
    const char* error;
  };
  for (const Case& given : {
           Case{"header-protection-key = abc\n", "unknown AWG field(s) in the file: header-protection-key"},
           Case{"I1 = <b 0xabc>\n", "I1: tag \"<b 0xabc>\" at position 1 has an odd number of hex digits"},
           Case{"I1 = <t><q 1>\n", "I1: tag \"<q 1>\" at position 4 is not a known tag"},
           Case{"I2 = <r 0>\n", "I2: tag \"<r 0>\" at position 1 needs a count from 1 to 4294967295"},
           Case{"I3 = <r 16\n", "I3: tag at position 1 is not closed by \">\""},
           Case{"I4 = 0xab\n", "I4: text outside a tag at position 1: \"0xab\""},
           Case{"H2 = 0-1\n", "H1 and H2 overlap: \"1\" and \"0-1\""},
       }) {
    sim_.ClearRequests();
    EXPECT_EQ(Create(WriteConf("bad.conf", Conf(given.more))).error.Text(), given.error) << given.more;
    EXPECT_THAT(RequestsTo("POST", kWireguardImportPath), IsEmpty()) << given.more;
  }
}

// An existing interface whose values differ gets the whole command of the file's generation.
TEST_P(AwgGenerationsTest, ConfiguringSendsTheGenerationsWholeCommand) {
  auto interface = router_sim::RouterSim::SampleWireguard(4);
  // Jc is 9 where the files say 4, so the first call has something to change. S3, S4 and I1 are
  // the router's own, which the second half of the test follows through the commands.
  interface.wireguard->asc = router_sim::Asc{"9", "10", "50", "1", "2", "1", "2", "3", "4", "7", "8", "<t>"};
  sim_.AddInterface(interface);
  sim_.ClearRequests();
  Error error;
  CaptureStdout(
      [&] { error = Awg().ConfigureOrUpdateInterface(WriteConf("g1.conf", Conf("")), "Wireguard4"); });
  ASSERT_FALSE(error) << error.Text();
  // One differing value, Jc, is enough to send all nine. S3 and S4 are left out of this form, and
  // the router keeps its 7 for S3, as the next command shows.
  EXPECT_THAT(sim_.Commands(), ElementsAre("interface Wireguard4 wireguard asc 4 10 50 1 2 1 2 3 4",
                                           "system configuration save"));

  sim_.ClearRequests();
  CaptureStdout([&] {
    error = Awg().ConfigureOrUpdateInterface(WriteConf("g2.conf", Conf("S4 = 16\nH3 = 30-39\nI2 = <c>\n")),
                                             "Wireguard4");
  });
  // The names come grouped as H, S and I, not in the order of the file's lines, which start with
  // S4.
  if (!NewFirmware()) {
    EXPECT_THAT(error.Text(),
                HasSubstr("the file's AWG 2.0 fields (H3, S4, I2) need router firmware 5.01.A.3"));
    EXPECT_THAT(sim_.Commands(), IsEmpty());
    return;
  }
  ASSERT_FALSE(error) << error.Text();
  // S3 stays the router's own; the I strings the file leaves out go empty.
  EXPECT_THAT(
      sim_.Commands(),
      ElementsAre(
          "interface Wireguard4 wireguard asc 4 10 50 1 2 1 2 30-39 4 7 16 \"\" \"<c>\" \"\" \"\" \"\"",
          "system configuration save"));
  // Read from the saved configuration, so this also proves that the save came after the change.
  // The earlier I1 of "<t>" is gone, as the file gives none.
  EXPECT_EQ(sim_.GetSavedInterface("Wireguard4")->wireguard->asc,
            (router_sim::Asc{"4", "10", "50", "1", "2", "1", "2", "30-39", "4", "7", "16", "", "<c>"}));

  // The router now holds the file: nothing more is sent.
  sim_.ClearRequests();
  CaptureStdout([&] {
    error = Awg().ConfigureOrUpdateInterface(WriteConf("g2.conf", Conf("S4 = 16\nH3 = 30-39\nI2 = <c>\n")),
                                             "Wireguard4");
  });
  EXPECT_FALSE(error) << error.Text();
  EXPECT_THAT(sim_.Commands(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Firmwares, AwgGenerationsTest,
                         ::testing::Values(Firmware{kOldFirmware, false}, Firmware{kNewFirmware, false},
                                           Firmware{kNewFirmware, true}),
                         [](const ::testing::TestParamInfo<Firmware>& firmware) {
                           // GoogleTest needs a distinct name for each parameter, so the two
                           // entries with new firmware are told apart by the suffix: Old, New and
                           // NewWithNumbers.
                           return std::string(firmware.param.release == kOldFirmware ? "Old" : "New") +
                                  (firmware.param.asNumbers ? "WithNumbers" : "");
                         });

}  // namespace
}  // namespace mirelo::mirelorestapi
