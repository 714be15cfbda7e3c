// Who the loopback servers serve: the decision from a connection's user, and the lookup of that user
// for a connection this process made itself, on each system.
#include "shell/devserver/peer_admission.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "shell/devserver/peer_user.h"
#include "shell/devserver/socket_calls.h"

namespace mireloui::testing {
namespace {

using shell::devserver::PeerAdmission;
using ::testing::ElementsAre;
using namespace std::chrono_literals;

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
    EXPECT_EQ(noted.lines.size(), c.served ? 0U : 1U) << c.ownUser << " " << c.peer.value_or("?");
  }
}

TEST(PeerAdmission, NotesEachRefusedUserAtMostOncePerInterval) {
  Noted noted;
  PeerAdmission admission = noted.Admission("1000");
  const PeerAdmission::Clock::time_point start{};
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

// A loopback connection within this process: the listening side's accepted end and the client's end.
class OwnConnection {
 public:
  OwnConnection() {
    const socket_t listening = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    client_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (::bind(listening, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
        ::getsockname(listening, reinterpret_cast<sockaddr*>(&address), &length) == 0 &&
        ::listen(listening, 1) == 0 &&
        ::connect(client_, reinterpret_cast<sockaddr*>(&address), length) == 0) {
      accepted_ = ::accept(listening, nullptr, nullptr);
    }
    shell::devserver::ShutDownAndClose(listening);
  }
  ~OwnConnection() {
    CloseClient();
    if (accepted_ != INVALID_SOCKET) shell::devserver::ShutDownAndClose(accepted_);
  }
  OwnConnection(const OwnConnection&) = delete;
  OwnConnection& operator=(const OwnConnection&) = delete;

  socket_t Accepted() const { return accepted_; }
  void CloseClient() {
    if (client_ != INVALID_SOCKET) shell::devserver::ShutDownAndClose(client_);
    client_ = INVALID_SOCKET;
  }

 private:
  socket_t client_ = INVALID_SOCKET;
  socket_t accepted_ = INVALID_SOCKET;
};

TEST(PeerUser, NamesThisProcessesUserForItsOwnConnection) {
  const std::string own = shell::devserver::OwnUser();
  ASSERT_FALSE(own.empty());
  OwnConnection connection;
  ASSERT_NE(connection.Accepted(), INVALID_SOCKET);
  EXPECT_EQ(shell::devserver::PeerUser(connection.Accepted()), own);
}

#ifndef _WIN32
// A closed end is no process's any more; Linux names root as its user once it lingers in TIME_WAIT, so
// taking that would let a connection closed at once in when the server runs as root.
TEST(PeerUser, NamesNobodyForAnEndClosedAlready) {
  OwnConnection connection;
  ASSERT_NE(connection.Accepted(), INVALID_SOCKET);
  connection.CloseClient();
  EXPECT_EQ(shell::devserver::PeerUser(connection.Accepted()), std::nullopt);
}
#endif

}  // namespace
}  // namespace mireloui::testing
