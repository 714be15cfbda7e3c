// The two generations of AWG values: what firmware before and from 5.01.A.3 takes at import, in the asc
// command and shows in the saved configuration.

#include <gtest/gtest.h>

#include <memory>

#include "tests/support/awg_conf.h"
#include "tests/tools/router-sim/sim_client.h"
#include "tools/router-sim/firmware.h"

namespace router_sim_test {
namespace {

using json = nlohmann::json;

using mirelo::testing::kNewFirmware;
using mirelo::testing::kOldFirmware;

// A file with the AWG values every case shares and then `awg_lines`.
std::string Conf(const std::string& awg_lines) {
  return mirelo::testing::AwgConf("Jc = 4\nJmin = 40\nJmax = 70\nS1 = 15\nS2 = 25\n" + awg_lines);
}

constexpr const char* kFirstGenerationH = "H1 = 1111\nH2 = 2222\nH3 = 3333\nH4 = 4444\n";

class SimAwgGenerationsTest : public ::testing::Test {
 protected:
  void Start(const std::string& release, bool asc_numbers = false) {
    client_.reset();
    sim_.reset();
    router_sim::Options options = TestOptions();
    options.release = release;
    options.asc_numbers = asc_numbers;
    sim_ = std::make_unique<router_sim::RouterSim>(options);
    sim_->AddInterface(router_sim::RouterSim::SampleWireguard(0));
    ASSERT_GT(sim_->Start(), 0);
    client_.emplace(*sim_);
    ASSERT_EQ(client_->SignIn(), 200);
  }
  json SavedAsc(const std::string& id) {
    return client_->GetJson("/rci/show/sc/interface/" + id)["wireguard"]["asc"];
  }
  std::unique_ptr<router_sim::RouterSim> sim_;
  std::optional<SimClient> client_;
};

TEST(SimFirmware, OrdersReleasesAsTheFirmwareDoesAndTitlesThem) {
  const std::vector<std::pair<std::string, bool>> takes_second_generation = {
      {"4.01.C.7.0-0", false}, {"5.00.C.9.0-0", false}, {"5.01.A.2.0-0", false},
      {"5.01.A.3.0-0", true},  {"5.01.A.10", true},     {"5.01.B.1.0-1", true},
      {"5.01.C.0.0-0", true},  {"6.00.A.0", true},      {"", false},
      {"5.1", false},          {"5.01.D.3.0-0", false}, {"five.01.A.3", false},
  };
  for (const auto& [release, expected] : takes_second_generation) {
    SCOPED_TRACE(release);
    EXPECT_EQ(router_sim::TakesSecondGenerationAsc(release), expected);
  }
  EXPECT_EQ(router_sim::TitleOf("4.01.C.7.0-0"), "4.1.7");
  EXPECT_EQ(router_sim::TitleOf("5.01.A.3.0-0"), "5.1 Alpha 3");
  EXPECT_EQ(router_sim::TitleOf("5.01.B.1.0-0"), "5.1 Beta 1");
  EXPECT_EQ(router_sim::TitleOf("odd"), "odd");
}

TEST_F(SimAwgGenerationsTest, VersionReportsTheChosenReleaseAcrossAReset) {
  Start(kNewFirmware);
  sim_->Reset();
  ASSERT_EQ(client_->SignIn(), 200);  // a reset forgets the sessions
  const json version = client_->GetJson("/rci/show/version");
  EXPECT_EQ(version["release"], kNewFirmware);
  EXPECT_EQ(version["title"], "5.1 Alpha 3");
}

TEST_F(SimAwgGenerationsTest, ImportTakesSecondGenerationFieldsOnlyFromNewFirmware) {
  struct Case {
    std::string name, awg_lines;
    std::string old_refusal;  // empty: the old firmware imports it too
    json new_asc;             // members the saved configuration shows after the import on new firmware
  };
  const std::string all_i = "I1 = <b 0xf6ab3267fa><c><t>\nI2 = <r 16>\nI3 = <t>\nI4 = <rc 8>\nI5 = <rd 4>\n";
  const std::vector<Case> cases = {
      {"first generation",
       kFirstGenerationH,
       "",
       {{"h1", "1111"}, {"h4", "4444"}, {"s3", "0"}, {"s4", "0"}, {"i1", ""}}},
      {"S3 and S4",
       std::string(kFirstGenerationH) + "S3 = 33\nS4 = 44\n",
       "unknown field S3",
       {{"s3", "33"}, {"s4", "44"}, {"i1", ""}}},
      {"I1 to I5",
       std::string(kFirstGenerationH) + all_i,
       "unknown field I1",
       {{"i1", "<b 0xf6ab3267fa><c><t>"}, {"i2", "<r 16>"}, {"i5", "<rd 4>"}, {"s3", "0"}}},
      {"H ranges",
       "H1 = 100-200\nH2 = 300-400\nH3 = 500\nH4 = 600-700\n",
       "invalid H1 value",
       {{"h1", "100-200"}, {"h3", "500"}, {"h4", "600-700"}}},
      {"H range after numbers", "H1 = 1\nH2 = 2\nH3 = 3\nH4 = 4-5\n", "invalid H4 value", {{"h4", "4-5"}}},
  };
  for (const auto& release : {kOldFirmware, kNewFirmware}) {
    Start(release);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(release) + ": " + c.name);
      const json reply = client_->Import(Conf(c.awg_lines), "vpn.conf");
      if (release == kOldFirmware && !c.old_refusal.empty()) {
        EXPECT_EQ(reply["created"], "");
        EXPECT_EQ(reply["status"][0]["status"], "error");
        EXPECT_EQ(reply["status"][0]["message"], "unable to import configuration: " + c.old_refusal + ".");
        continue;
      }
      const std::string id = reply["created"];
      ASSERT_FALSE(id.empty()) << reply.dump();
      const json asc = SavedAsc(id);
      EXPECT_EQ(asc["jmin"], "40");
      for (const auto& [key, value] : c.new_asc.items()) {
        if (release == kOldFirmware && (key[0] == 'i' || key == "s3" || key == "s4")) {
          EXPECT_FALSE(asc.contains(key)) << key;  // older firmware shows only the nine values
        } else {
          EXPECT_EQ(asc[key], value) << key;
        }
      }
    }
  }
}

TEST_F(SimAwgGenerationsTest, AscCommandTakesTheLongFormOnlyOnNewFirmware) {
  const std::string prefix = "interface Wireguard0 wireguard asc ";
  const std::string nine = "5 50 1000 10 20 1 2 3 4";
  const std::string long_form =
      "5 50 1000 10 20 100-200 300-400 500 600-700 30 40 \"<b 0xf6ab3267fa><c>\" "
      "\"<r 16>\" \"\" \"<t>\" \"say \\\"hi\\\"\"";
  struct Case {
    std::string values;
    bool old_takes, new_takes;
  };
  const std::vector<Case> cases = {
      {nine, true, true},
      {"5 50 1000 10 20 1-9 2 3 4", false, true},  // an H range in the nine values
      {long_form, false, true},
      {"5 50 1000 10 20 1 2 3 4 30 40", false, false},  // S3 and S4 without the I strings
      {"5 50 1000 10 20 1 2 3 4 x 40 \"\" \"\" \"\" \"\" \"\"", false, false},
      {"5 50 1000 10 20 1 2 3 4 30 40 <b 0x01> \"\" \"\" \"\" \"\"", false, false},  // a tag left unquoted
      {"5 50 1000 10 20 4294967296 2 3 4", false, false},                            // beyond 32 bits
      {"5-6 50 1000 10 20 1 2 3 4", false, false},
  };
  for (const auto& release : {kOldFirmware, kNewFirmware}) {
    Start(release);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(release) + ": " + c.values);
      const json reply = client_->Batch({prefix + c.values});
      const bool takes = release == kOldFirmware ? c.old_takes : c.new_takes;
      EXPECT_EQ(FirstStatus(reply, 0)["message"],
                takes ? "\"Wireguard0\": set ASC parameters." : "argument parse error.");
      EXPECT_EQ(sim_->Commands().back(), prefix + c.values);  // recorded as received
    }
  }
}

TEST_F(SimAwgGenerationsTest, LongFormSetsEveryFieldAndTheNineLeaveTheSecondGenerationAlone) {
  Start(kNewFirmware);
  client_->Batch(
      {"interface Wireguard0 wireguard asc 5 50 1000 10 20 100-200 300-400 500 600-700 30 40 "
       "\"<b 0xf6ab3267fa><c>\" \"<r 16>\" \"\" \"<t>\" \"say \\\"hi\\\"\"",
       "system configuration save"});
  const json expected = {
      {"jc", "5"},       {"jmin", "50"},    {"jmax", "1000"},  {"s1", "10"},
      {"s2", "20"},      {"h1", "100-200"}, {"h2", "300-400"}, {"h3", "500"},
      {"h4", "600-700"}, {"s3", "30"},      {"s4", "40"},      {"i1", "<b 0xf6ab3267fa><c>"},
      {"i2", "<r 16>"},  {"i3", ""},        {"i4", "<t>"},     {"i5", "say \"hi\""}};
  EXPECT_EQ(SavedAsc("Wireguard0"), expected);

  client_->Batch({"interface Wireguard0 wireguard asc 6 50 1000 10 20 1 2 3 4", "system configuration save"});
  const json after = SavedAsc("Wireguard0");
  EXPECT_EQ(after["jc"], "6");
  EXPECT_EQ(after["h1"], "1");
  EXPECT_EQ(after["s3"], "30");
  EXPECT_EQ(after["i5"], "say \"hi\"");
}

TEST_F(SimAwgGenerationsTest, SavedConfigurationShowsNumbersAsNumbersWhenAsked) {
  Start(kNewFirmware, /*asc_numbers=*/true);
  client_->Batch(
      {"interface Wireguard0 wireguard asc 5 50 1000 10 20 4294967295 300-400 5 6 30 40 "
       "\"<r 16>\" \"7\" \"\" \"\" \"\"",
       "system configuration save"});
  const json asc = SavedAsc("Wireguard0");
  EXPECT_EQ(asc["jc"], 5);
  EXPECT_EQ(asc["h1"], 4294967295u);
  EXPECT_EQ(asc["h2"], "300-400");  // a range stays a text
  EXPECT_EQ(asc["s4"], 40);
  EXPECT_EQ(asc["i1"], "<r 16>");
  EXPECT_EQ(asc["i2"], "7");  // a signature packet is a text even when it reads as a number
}

}  // namespace
}  // namespace router_sim_test
