/*
 * Runs a small TCP client in a forked child, so that a request can reach the server from a process
 * with another user id while the test process keeps its own. The child copies the server's reply
 * into a pipe; the parent drains the pipe, then reads the exit status to learn whether the switch
 * of user failed.
 */
#include "tests/shell/devserver/client_as_user.h"

#include <arpa/inet.h>
#include <grp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdint>

namespace mireloui::testing {
namespace {

// Differs from the 1 of a failed connect, which the parent reports as an empty answer, not as
// nullopt.
constexpr int kCannotSwitch = 3;

// In the forked child of a process with threads: system calls only, no allocation.
[[noreturn]] void Connect(int port, const std::string& request, std::optional<uid_t> asUser, int answerPipe) {
  // The user id goes last, since giving up root takes away the right to change groups; setuid(0)
  // must then fail, proving the switch permanent.
  if (asUser && (setgroups(0, nullptr) != 0 || setgid(*asUser) != 0 || setuid(*asUser) != 0 ||
                 getuid() != *asUser || setuid(0) == 0)) {
    _exit(kCannotSwitch);
  }
  const int connection = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(connection, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) _exit(1);
  for (std::size_t sent = 0; sent < request.size();) {
    const ssize_t now = send(connection, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
    if (now <= 0) break;
    sent += static_cast<std::size_t>(now);
  }
  std::array<char, 4096> chunk{};
  for (ssize_t got = 0; (got = recv(connection, chunk.data(), chunk.size(), 0)) > 0;) {
    if (write(answerPipe, chunk.data(), static_cast<std::size_t>(got)) != got) break;
  }
  _exit(0);
}

}  // namespace

std::optional<std::string> AnswerToChild(int port, const std::string& request, std::optional<uid_t> asUser) {
  std::array<int, 2> answer{};
  if (pipe(answer.data()) != 0) return std::nullopt;
  const pid_t child = fork();
  if (child == 0) {
    close(answer[0]);
    Connect(port, request, asUser, answer[1]);
  }
  // While the parent held this write end, its read loop would never see the end of the pipe.
  close(answer[1]);
  std::string received;
  std::array<char, 4096> chunk{};
  for (ssize_t got = 0; (got = read(answer[0], chunk.data(), chunk.size())) > 0;) {
    received.append(chunk.data(), static_cast<std::size_t>(got));
  }
  close(answer[0]);
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return std::nullopt;
  if (WIFEXITED(status) && WEXITSTATUS(status) == kCannotSwitch) return std::nullopt;
  return received;
}

// Port 0 serves only to try the switch: the connect's failure still gives an empty string, which
// counts as success.
std::string WhyNoOtherUser() {
  if (geteuid() != 0) return "connecting as another user takes root, and this test runs as a user";
  if (!AnswerToChild(0, "", kNobody)) return "this machine lets no process of the test become another user";
  return "";
}

}  // namespace mireloui::testing
