// Command batches: interface commands, the saved configuration, refusals and garbage input.

#include <gtest/gtest.h>

#include <random>

#include "tests/tools/router-sim/sim_client.h"

namespace router_sim_test {
namespace {

using SimBatchTest = SignedInSimTest;

// All commands travel in one batch, and reply element i belongs to command i. Refused commands do
// not stop the later ones: the save at the end is still carried out after four errors. The cases
// share one router, so their order is part of the test.
TEST_F(SimBatchTest, AnswersEveryCommandInOrderWithTheRouterStatusEntries) {
  struct Case {
    std::string command;
    std::string kind, code, ident, message;
  };
  // The two asc cases differ in cause. Wireguard0 knows the command but gets three values, which
  // is a parse error (7405602); Bridge0 gets all nine and still answers 7405600, because the
  // command does not exist for that interface.
  const std::vector<Case> cases = {
      {"interface Wireguard0 down", "message", "72155287", "Network::Interface::Base",
       "\"Wireguard0\": interface is down."},
      {"interface Wireguard0 up", "message", "72155286", "Network::Interface::Base",
       "\"Wireguard0\": interface is up."},
      {"interface Wireguard0 ip global auto", "message", "72746280", "Network::Interface::L3Base",
       "\"Wireguard0\": order is 1."},
      {"interface Proxy9 up", "error", "6553611", "Network::Interface::Repository",
       "unable to find interface \"Proxy9\"."},
      {"foo", "error", "7405600", "Command::Base", "no such command: foo."},
      {"interface Wireguard0 wireguard asc 1 2 3", "error", "7405602", "Command::Base",
       "argument parse error."},
      {"interface Bridge0 wireguard asc 1 2 3 4 5 6 7 8 9", "error", "7405600", "Command::Base",
       "no such command: wireguard."},
      {"system configuration save", "message", "8912996", "Core::System::StartupConfig",
       "saving (http/rci)."},
  };
  std::vector<std::string> commands;
  for (const auto& c : cases) commands.push_back(c.command);
  auto reply = client_->Batch(commands);
  ASSERT_TRUE(reply.is_array());
  // Checked before indexing, since operator[] on a non-const JSON array grows it with nulls
  // instead of failing when the index is past the end.
  ASSERT_EQ(reply.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].command);
    EXPECT_EQ(reply[i]["parse"]["prompt"], "(config)");
    const auto status = FirstStatus(reply, i);
    EXPECT_EQ(status["status"], cases[i].kind);
    EXPECT_EQ(status["code"], cases[i].code);
    EXPECT_EQ(status["ident"], cases[i].ident);
    EXPECT_EQ(status["message"], cases[i].message);
  }
  // The record holds refused commands too, in the order sent.
  EXPECT_EQ(sim_.Commands(), commands);
}

TEST_F(SimBatchTest, SavedConfigurationChangesOnlyOnSave) {
  client_->Batch(
      {"interface Wireguard0 wireguard asc 5 6 7 8 9 10 11 12 13", "interface Wireguard0 ip global auto"});
  // The batch has already been applied to the running configuration, while the saved entry still
  // shows the value the sample interface was added with.
  auto saved = client_->GetJson("/rci/show/sc/interface/Wireguard0");
  EXPECT_EQ(saved["wireguard"]["asc"]["jc"], "4");
  EXPECT_FALSE(saved["ip"].contains("global"));
  EXPECT_EQ(client_->GetJson("/rci/show/interface/Wireguard0")["global"], true);
  EXPECT_EQ(sim_.SaveCount(), 0);

  client_->Batch({"system configuration save"});
  // Reads through the list of all saved interfaces, keyed by id, where the check before the save
  // asked for the single interface; both paths are covered this way.
  saved = client_->GetJson("/rci/show/sc/interface")["Wireguard0"];
  // The nine asc arguments are positional: 5 becomes jc, 6 jmin, and so on to 13 for h4. They are
  // kept as strings, unlike the numeric order below.
  EXPECT_EQ(saved["wireguard"]["asc"], (nlohmann::json{{"jc", "5"},
                                                       {"jmin", "6"},
                                                       {"jmax", "7"},
                                                       {"s1", "8"},
                                                       {"s2", "9"},
                                                       {"h1", "10"},
                                                       {"h2", "11"},
                                                       {"h3", "12"},
                                                       {"h4", "13"}}));
  EXPECT_EQ(saved["ip"]["global"]["order"], 1);
  EXPECT_EQ(sim_.SaveCount(), 1);
  EXPECT_EQ(sim_.GetSavedInterface("Wireguard0")->wireguard->asc->h4, "13");
}

TEST_F(SimBatchTest, InterfaceComesUpAfterTheChosenDelayOrNever) {
  client_->Batch({"interface Wireguard0 down"});
  sim_.SetConnectDelay(std::nullopt);
  client_->Batch({"interface Wireguard0 up"});
  auto never = client_->GetJson("/rci/show/interface/Wireguard0");
  EXPECT_EQ(never["state"], "up");
  EXPECT_EQ(never["connected"], "no");
  EXPECT_EQ(never["link"], "down");
  EXPECT_EQ(never["wireguard"]["peer"][0]["remote-endpoint-address"], "");  // only the saved one names it
  EXPECT_EQ(
      client_->GetJson("/rci/show/sc/interface/Wireguard0")["wireguard"]["peer"][0]["endpoint"]["address"],
      "vpn0.example.net:51820");

  client_->Batch({"interface Wireguard0 down"});
  sim_.SetConnectDelay(std::chrono::milliseconds(0));
  client_->Batch({"interface Wireguard0 up"});
  auto now = client_->GetJson("/rci/show/interface/Wireguard0");
  EXPECT_EQ(now["connected"], "yes");
  EXPECT_EQ(now["link"], "up");
  EXPECT_EQ(now["wireguard"]["peer"][0]["remote-endpoint-address"], "vpn0.example.net");
}

TEST_F(SimBatchTest, UnknownInterfaceQueriesAnswerTheRouterError) {
  auto reply = client_->Get("/rci/show/interface/Nope0");
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 404);
  auto body = nlohmann::json::parse(reply->body);
  EXPECT_EQ(body["status"][0]["code"], "6553611");
  // The path decodes to the byte 0xFF, which cannot occur in UTF-8, followed by a NUL.
  auto not_utf8 = client_->Get("/rci/show/sc/interface/%ff%00");  // echoed in the message, never a 500
  ASSERT_TRUE(not_utf8);
  EXPECT_EQ(not_utf8->status, 404);
  EXPECT_EQ(client_->GetJson("/rci/show/interface")["0"]["id"], "GigabitEthernet0/0");  // a switch port
}

TEST_F(SimBatchTest, GarbageNeverCrashesTheRouter) {
  // The fixed seed gives the same bytes on every run, so a failing round can be repeated.
  std::mt19937 random(7);
  auto garbage = [&](size_t size) {
    std::string out;
    for (size_t i = 0; i < size; ++i) out.push_back(static_cast<char>(random() % 256));
    return out;
  };
  for (int round = 0; round < 50; ++round) {
    // Sizes grow from an empty body in round 0 to 343 bytes in round 49. None is valid JSON, so
    // the whole request is refused with 400.
    auto bad_body = client_->Post("/rci/", garbage(round * 7));
    ASSERT_TRUE(bad_body);
    EXPECT_EQ(bad_body->status, 400);
    // Here the body is valid JSON and only its elements are bad: a garbage command, a garbage
    // interface name, a number in place of text, and an element that is no object. Each gets its
    // own entry in a reply with status 200.
    nlohmann::json commands = nlohmann::json::array(
        {{{"parse", garbage(round)}}, {{"parse", "interface " + garbage(3) + " up"}}, {{"parse", 42}}, "x"});
    // By default dump() throws on strings that are not UTF-8; the replace handler writes U+FFFD
    // for the bad bytes instead. The first three arguments only repeat the defaults to reach the
    // fourth.
    auto reply =
        client_->Post("/rci/", commands.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    auto parsed = nlohmann::json::parse(reply->body);
    ASSERT_EQ(parsed.size(), 4u);
    EXPECT_EQ(parsed[2]["parse"]["status"][0]["status"], "error");
  }
  // The session from SetUp still works after all the rounds.
  EXPECT_EQ(client_->GetJson("/rci/show/system/mode")["active"], "router");
}

}  // namespace
}  // namespace router_sim_test
