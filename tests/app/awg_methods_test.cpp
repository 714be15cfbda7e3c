/*
 * Drives App's calls for an AWG connection, from checking a conf file to creating, configuring and
 * activating the interface, against a simulated router. The tests check the error text and, where
 * it matters, what reached the router. SignIn gives app_ its session and then forgets the
 * requests, so later checks see only the traffic of the call under test. ValidateAWGConfig is
 * handed the router's settings, while the later steps take a file or an interface id and use the
 * router App already knows. A failed step puts a Russian prefix before the cause, which tells the
 * steps apart.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>

#include "app/app_methods.h"
#include "mirelo/config/router_settings.h"
#include "tests/app/app_fixture.h"

namespace mireloui::testing {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// AwgConfConnection gives its peer this public key. It has to agree with the peer in awg.conf, or
// the simulated tunnel would no longer stand for the same connection.
constexpr const char* kAwgPeerKey = "xTIBA5rboUvnH4htodjb6e697QjLERt1NAB4mZqp8Dg=";

class AwgMethodsTest : public AppTest {
 protected:
  // The second member is the path of the file, not its text. The name "office" comes back as the
  // description of the created interface.
  AWGConfig AwgConf() const { return {"office", DataFile("awg/awg.conf")}; }

  // A tunnel that carries the connection of awg.conf, as if it had been imported before.
  static router_sim::Interface AwgConfConnection(int number) {
    // Starts from the simulator's sample tunnel and replaces only what ties it to awg.conf. The
    // calls to front() need the sample to have a Wireguard part with at least one peer.
    router_sim::Interface interface = router_sim::RouterSim::SampleWireguard(number);
    interface.address = "10.8.0.2";
    interface.wireguard->peers.front().public_key = kAwgPeerKey;
    interface.wireguard->peers.front().endpoint = "vpn.example.net:51820";
    return interface;
  }
};

TEST_F(AwgMethodsTest, ValidateAwgConfigStoresTheSettingsBeforeValidating) {
  // There is no SignIn before this call, so no session can stand in for the empty password and the
  // check has to refuse.
  const mirelo::Error error = app_.ValidateAWGConfig({sim_.BaseUrl(), "admin", ""}, AwgConf());

  EXPECT_EQ(error.Text(), "пароль от роутера не введен");
  EXPECT_EQ(app_.RouterSettings().URL, sim_.BaseUrl());
  EXPECT_EQ(app_.RouterSettings().Login, "admin");
  // The refusal comes before any network traffic, although the address and login are already the
  // current settings.
  EXPECT_TRUE(sim_.Requests().empty());
}

// A saved router's page holds no password: the program's session, signed in with the stored one, stands
// for it, but only for that router and login.
TEST_F(AwgMethodsTest, WithoutAPasswordTheSessionOfTheSameRouterAndLoginSignsIn) {
  SignIn();
  const RouterConfig pageConfig = SimRouter("");
  EXPECT_FALSE(app_.ValidateRouterConfig(pageConfig));
  const mirelo::Error validated = Quietly([&] { return app_.ValidateAWGConfig(pageConfig, AwgConf()); });
  EXPECT_FALSE(validated) << validated.Text();
  // The empty password from the page must not overwrite the stored one, or the session could not
  // be signed in again.
  EXPECT_EQ(app_.RouterSettings().Password, mirelo::testing::kTestPassword);

  // Only the login differs from the session's, which is enough to make the missing password an
  // error in both calls.
  RouterConfig otherLogin = pageConfig;
  otherLogin.Login = "guest";
  EXPECT_EQ(app_.ValidateRouterConfig(otherLogin).Text(), "пароль от роутера не введен");
  EXPECT_EQ(app_.ValidateAWGConfig(otherLogin, AwgConf()).Text(), "пароль от роутера не введен");
}

TEST_F(AwgMethodsTest, ValidateAwgConfigPrefixesEachStep) {
  // The call signs in by itself with the settings it is given, so a wrong password shows up as a
  // failure of the sign-in step, before the file matters.
  const mirelo::Error signIn = Quietly([&] { return app_.ValidateAWGConfig(SimRouter("wrong"), AwgConf()); });
  EXPECT_THAT(signIn.Text(), StartsWith("ошибка авторизации: can't authorize in keenetic"));

  // With the right password the sign-in succeeds, and the missing file becomes the first failure.
  const mirelo::Error unreadable = Quietly([&] {
    return app_.ValidateAWGConfig(SimRouter(), {"office", files_.Path() + "/missing.conf"});
  });
  EXPECT_THAT(unreadable.Text(), StartsWith("ошибка чтения conf файла: "));
  EXPECT_THAT(unreadable.Text(), HasSubstr("missing.conf"));

  // The same App passes a good check after two failed ones, so neither failure leaves a state
  // behind that blocks it.
  const mirelo::Error fresh = Quietly([&] { return app_.ValidateAWGConfig(SimRouter(), AwgConf()); });
  EXPECT_FALSE(fresh) << fresh.Text();
}

TEST_F(AwgMethodsTest, ValidateAwgConfigRefusesAConnectionTheRouterHas) {
  // The number 3 returns in the expected message as Wireguard3, which proves that the check found
  // this tunnel and not the sample Wireguard0.
  sim_.AddInterface(AwgConfConnection(3));

  const mirelo::Error error = Quietly([&] { return app_.ValidateAWGConfig(SimRouter(), AwgConf()); });

  EXPECT_EQ(
      error.Text(),
      "ошибка чтения conf файла: wireguard connection from the config file already exists with the following "
      "id: Wireguard3\n\nUse configure-awg command instead with --interface-id Wireguard3 flag");
}

TEST_F(AwgMethodsTest, CreateAwgInterfaceReturnsTheNewId) {
  SignIn();
  const auto created = Quietly([&] { return app_.CreateAWGInterface(AwgConf()); });

  ASSERT_FALSE(created.error) << created.error.Text();
  // The simulator starts with Wireguard0 alone, so the import gets the next number, 1.
  EXPECT_EQ(created.value, "Wireguard1");
  ASSERT_TRUE(sim_.GetInterface("Wireguard1"));
  EXPECT_EQ(sim_.GetInterface("Wireguard1")->description, "office");
}

TEST_F(AwgMethodsTest, CreateAwgInterfacePrefixesAnImportFailure) {
  SignIn();
  const auto created = Quietly([&] {
    // A route list takes the place of a conf file, so the import fails and the returned id stays
    // empty.
    return app_.CreateAWGInterface({"office", DataFile("routes/aws.bat")});
  });

  EXPECT_EQ(created.value, "");
  EXPECT_THAT(created.error.Text(), StartsWith("ошибка создания соединения: "));
}

TEST_F(AwgMethodsTest, AnImportWithoutCreatedIdLeadsToAConfigureFailure) {
  SignIn();
  // The router accepts the import with status 200 but names no created interface.
  // CreateAWGInterface reports success with an empty id, and only the configure step, given that
  // id, turns it into an error.
  sim_.AddFault(
      mirelo::testing::ReplyFault("POST", "/rci/interface/wireguard/import", 200, R"({"status": []})"));

  const auto created = Quietly([&] { return app_.CreateAWGInterface(AwgConf()); });
  ASSERT_FALSE(created.error) << created.error.Text();
  EXPECT_EQ(created.value, "");

  const mirelo::Error configured =
      Quietly([&] { return app_.ConfigureAWGInterface(AwgConf(), created.value); });
  EXPECT_EQ(configured.Text(), "ошибка настройки соединения: no interface id given: nothing was sent");
}

TEST_F(AwgMethodsTest, ConfigureAwgInterfacePausesAndSwitchesGlobalIpOnWhenTheValuesMatch) {
  SignIn();  // SampleWireguard(0) already holds the AWG values of awg.conf
  const auto started = std::chrono::steady_clock::now();

  const mirelo::Error error = Quietly([&] { return app_.ConfigureAWGInterface(AwgConf(), "Wireguard0"); });

  // The call contains a pause of at least one second. The steady clock keeps the measurement
  // independent of changes to the system time.
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
  EXPECT_FALSE(error) << error.Text();
  // The exact list shows that no AWG values are sent when the interface already holds them: only
  // the global IP command and the save remain.
  EXPECT_THAT(sim_.Commands(),
              ElementsAre("interface Wireguard0 ip global auto", "system configuration save"));
}

TEST_F(AwgMethodsTest, ConfigureAwgInterfacePrefixesTheGlobalIpFailure) {
  SignIn();
  // Added after SignIn so that the sign-in is not affected. The AWG values already match, so the
  // first command to meet the fault is the one for the global IP, and its prefix is expected.
  sim_.AddFault(mirelo::testing::ReplyFault("POST", "/rci/", 500, "{}"));

  const mirelo::Error error = Quietly([&] { return app_.ConfigureAWGInterface(AwgConf(), "Wireguard0"); });

  EXPECT_THAT(error.Text(), StartsWith("ошибка настройки IP соединения: "));
}

TEST_F(AwgMethodsTest, ActivateAwgInterfaceWaitsForTheLink) {
  SignIn();
  AddDeadTunnel(5);
  // A dead tunnel never connects by itself. A delay of zero lets the link come up as soon as the
  // interface is switched on, well within the short wait of app_.
  sim_.SetConnectDelay("Wireguard5", std::chrono::milliseconds(0));

  const mirelo::Error error = Quietly([&] { return app_.ActivateAWGInterface("Wireguard5"); });

  EXPECT_FALSE(error) << error.Text();
  EXPECT_THAT(sim_.Commands(), Contains("interface Wireguard5 up"));
}

TEST_F(AwgMethodsTest, ActivateAwgInterfaceGivesUpAtTheDeadline) {
  SignIn();
  AddDeadTunnel(5);

  // Without a connect delay the link stays down, so the call runs into the 300 ms limit of
  // kShortWait instead of holding up the test.
  const mirelo::Error error = Quietly([&] { return app_.ActivateAWGInterface("Wireguard5"); });

  EXPECT_EQ(error.Text(),
            "соединение с сервером не установлено: looks like interface Wireguard5 is still not up. Please "
            "check The "
            "keenetic web-interface");
}

TEST_F(AwgMethodsTest, ActivateAwgInterfacePrefixesABringUpFailure) {
  SignIn();
  // The simulator has no Wireguard9, so switching it on already fails. The prefix differs from the
  // one for a link that does not come up in time.
  const mirelo::Error error = Quietly([&] { return app_.ActivateAWGInterface("Wireguard9"); });
  EXPECT_THAT(error.Text(), StartsWith("ошибка включения соединения: "));
  EXPECT_THAT(error.Text(), HasSubstr("Wireguard9"));
}

// The page's description of a picked file, through the method table as the page calls it; the router is
// never asked, not even signed in to.
TEST_F(AwgMethodsTest, DescribeAwgFileTellsTheGenerationOrTheRefusalWithoutTheRouter) {
  const std::string interface = "[Interface]\nPrivateKey = yAup8SN+mJEFao15oed8vzBId+xv2aVTQvLJtJ7mBbs=\n";
  // The cases join these parts so that each file departs from a valid one in one respect. The
  // second generation leaves out the plain headers because it brings its own, with a range in H1.
  const std::string firstValues = "Jc = 4\nJmin = 10\nJmax = 50\nS1 = 1\nS2 = 2\n";
  const std::string headers = "H1 = 1\nH2 = 2\nH3 = 3\nH4 = 4\n";
  // The fields member lists what makes a file second generation: H1 = 100-200 is listed as a
  // range, while the single values H2 to H4 are not. A refused file has a null generation and an
  // error text, whereas a file without AWG values has null in both. The tag 0xabc is refused
  // because three hex digits do not make whole bytes.
  const struct {
    std::string name;
    std::string path;
    std::string expected;
  } cases[] = {
      {"first generation", DataFile("awg/awg.conf"),
       R"({"generation":"1.0","fields":[],"warnings":[],"error":null})"},
      {"second generation",
       files_.WriteFile("second.conf", interface + firstValues +
                                           "H1 = 100-200\nH2 = 300\nH3 = 400\nH4 = 500\nS3 = 5\nS4 = 6\n"
                                           "I1 = <b 0xf6ab><r 16>\nI2 = <t>\nI3 = <c>\n"),
       R"({"generation":"2.0","fields":["H1","S3","S4","I1","I2","I3"],"warnings":["I3: tag \"<c>\" at )"
       R"(position 1 is refused by some firmware; it is sent as the file gives it"],"error":null})"},
      {"no AWG field", DataFile("awg/plain.conf"),
       R"({"generation":null,"fields":[],"warnings":[],"error":null})"},
      {"no Interface section", files_.WriteFile("peer.conf", "[Peer]\nEndpoint = vpn.example.net:51820\n"),
       R"({"generation":null,"fields":[],"warnings":[],"error":null})"},
      {"unknown field", files_.WriteFile("third.conf", interface + firstValues + headers + "Hpk = 1\n"),
       R"({"generation":null,"fields":[],"warnings":[],"error":"unknown AWG field(s) in the file: Hpk"})"},
      {"malformed tag", files_.WriteFile("odd.conf", interface + firstValues + headers + "I1 = <b 0xabc>\n"),
       R"({"generation":null,"fields":[],"warnings":[],"error":"I1: tag \"<b 0xabc>\" at position 1 has an )"
       R"(odd number of hex digits"})"},
  };
  const shell::MethodTable methods = BindApp(app_);
  for (const auto& file : cases) {
    const shell::CallOutcome outcome =
        (*methods.Find("App.DescribeAWGFile"))(nlohmann::json::array({file.path}));
    // The outcome's own error would mean that the call failed. A refused file is a normal answer
    // whose reason is in the result's error member.
    ASSERT_FALSE(outcome.error) << file.name << ": " << *outcome.error;
    EXPECT_EQ(outcome.result, nlohmann::ordered_json::parse(file.expected)) << file.name;
  }

  // An unreadable file is also reported inside the result, so the page handles it like any other
  // refusal.
  const shell::CallOutcome missing =
      (*methods.Find("App.DescribeAWGFile"))(nlohmann::json::array({files_.Path() + "/missing.conf"}));
  ASSERT_FALSE(missing.error) << *missing.error;
  EXPECT_EQ(missing.result["generation"], nullptr);
  EXPECT_THAT(missing.result["error"].get<std::string>(), HasSubstr("missing.conf"));
  EXPECT_TRUE(sim_.Requests().empty());
}

}  // namespace
}  // namespace mireloui::testing
