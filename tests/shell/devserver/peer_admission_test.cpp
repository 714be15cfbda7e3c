// Who the loopback servers serve: the decision from a connection's user, and the lookup of that user
// for a connection this process made itself, on each system.
#include "shell/devserver/peer_admission.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "shell/devserver/peer_user.h"
#include "shell/devserver/socket_calls.h"
#include "tests/shell/devserver/own_connection.h"

namespace mireloui::testing {
namespace {

using shell::devserver::PeerAdmission;
using ::testing::ElementsAre;
using namespace std::chrono_literals;

// Collects the lines a PeerAdmission writes about refusals. The admission made here keeps a
// pointer to this object, so the Noted has to outlive it and stay in place.
struct Noted {
  std::vector<std::string> lines;
  PeerAdmission Admission(const std::string& ownUser) {
    return {ownUser, 1min, [this](const std::string& line) { lines.push_back(line); }};
  }
};

TEST(PeerAdmission, ServesOnlyConnectionsOfTheUserItRunsAs) {
  struct Case {
    std::string ownUser;
    std::optional<std::string> peer;
    bool served;
  };
  const std::vector<Case> cases = {
      {"1000", "1000", true},
      {"1000", "10000", false},
      {"1000", "0", false},  // root is another user too
      {"1000", std::nullopt, false},
      {"", "", false},  // a process that cannot name its own user serves nobody
      {"S-1-5-21-1-2-3-1001", "S-1-5-21-1-2-3-1001", true},
      {"S-1-5-21-1-2-3-1001", "S-1-5-21-1-2-3-1002", false},
  };
  for (const Case& c : cases) {
    Noted noted;
    EXPECT_EQ(noted.Admission(c.ownUser).Admits(c.peer), c.served)
        << c.ownUser << " " << c.peer.value_or("?");
    // Each case has a Noted of its own, so a refusal is the first in its interval and writes
    // exactly one line; a served connection writes none.
    EXPECT_EQ(noted.lines.size(), c.served ? 0U : 1U) << c.ownUser << " " << c.peer.value_or("?");
  }
}

TEST(PeerAdmission, NotesEachRefusedUserAtMostOncePerInterval) {
  Noted noted;
  PeerAdmission admission = noted.Admission("1000");
  // The times are handed to Admits(), so the test covers more than a minute without waiting.
  const PeerAdmission::Clock::time_point start{};
  // With the interval of one minute, 65534 is noted at 0s and silent at 59s. User 1001 and the
  // unknown user have intervals of their own, so both are noted at 59s. At 60s the unknown user is
  // only one second past its line and stays silent, while 65534 has reached the full minute and is
  // noted again. That starts its interval anew, so 61s is silent: seven refusals, four lines.
  for (const auto& [peer, at] :
       std::vector<std::pair<std::optional<std::string>, std::chrono::seconds>>{{"65534", 0s},
                                                                                {"65534", 59s},
                                                                                {"1001", 59s},
                                                                                {std::nullopt, 59s},
                                                                                {std::nullopt, 60s},
                                                                                {"65534", 60s},
                                                                                {"65534", 61s}}) {
    EXPECT_FALSE(admission.Admits(peer, start + at));
  }
  EXPECT_THAT(noted.lines,
              ElementsAre("refused a connection from user 65534: only this user's own programs are served",
                          "refused a connection from user 1001: only this user's own programs are served",
                          "refused a connection whose user cannot be told: only this user's own programs "
                          "are served",
                          "refused a connection from user 65534: only this user's own programs are served"));
}

// Both ends belong to this process, so the lookup must give the very string OwnUser() gives. The
// two have to agree in form, because admission depends on them matching.
TEST(PeerUser, NamesThisProcessesUserForItsOwnConnection) {
  const std::string own = shell::devserver::OwnUser();
  ASSERT_FALSE(own.empty());
  OwnConnection connection;
  ASSERT_NE(connection.Accepted(), INVALID_SOCKET);
  EXPECT_EQ(shell::devserver::PeerUser(connection.Accepted()), own);
}

}  // namespace
}  // namespace mireloui::testing
