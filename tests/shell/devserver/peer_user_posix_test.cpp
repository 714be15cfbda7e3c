// The lookup of a connection's user where POSIX tells more than Windows: an end closed already.
#include <gtest/gtest.h>

#include "shell/devserver/peer_user.h"
#include "tests/shell/devserver/own_connection.h"

namespace mireloui::testing {
namespace {

// A closed end is no process's any more; Linux names root as its user once it lingers in TIME_WAIT, so
// taking that would let a connection closed at once in when the server runs as root.
TEST(PeerUser, NamesNobodyForAnEndClosedAlready) {
  OwnConnection connection;
  ASSERT_NE(connection.Accepted(), INVALID_SOCKET);
  connection.CloseClient();
  EXPECT_EQ(shell::devserver::PeerUser(connection.Accepted()), std::nullopt);
}

}  // namespace
}  // namespace mireloui::testing
