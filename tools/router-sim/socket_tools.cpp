#include "tools/router-sim/socket_tools.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <vector>

namespace router_sim {
namespace {

int PortOf(const sockaddr_storage& address) {
  if (address.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
  if (address.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
  return -1;
}

std::vector<int> OpenDescriptors() {
  std::vector<int> out;
  DIR* dir = opendir("/proc/self/fd");
  if (dir == nullptr) return out;
  while (dirent* entry = readdir(dir)) {
    char* end = nullptr;
    long fd = std::strtol(entry->d_name, &end, 10);
    if (end != entry->d_name && *end == '\0') out.push_back(static_cast<int>(fd));
  }
  closedir(dir);
  return out;
}

// The sockets found here belong to cpp-httplib, which opens and closes them inside its own library.
// Shutting one down or resetting it goes to the kernel directly, so that ThreadSanitizer, which is
// told nothing of that library's sockets (tests/tsan.supp), does not take a later file that gets the
// same number for this socket.
void ShutdownSocket(int fd) {
  syscall(SYS_shutdown, fd, SHUT_RDWR);
}

// Connecting a TCP socket to "no address" disconnects it, with a reset for an open connection.
bool ResetSocket(int fd) {
  sockaddr none{};
  none.sa_family = AF_UNSPEC;
  return syscall(SYS_connect, fd, &none, sizeof none) == 0;
}

// Calls `visit(fd, peer_port)` for each connected TCP socket of this process whose local port matches.
void ForEachConnection(int local_port, const std::function<bool(int, int)>& visit) {
  for (int fd : OpenDescriptors()) {
    sockaddr_storage local{};
    sockaddr_storage peer{};
    socklen_t local_size = sizeof(local);
    socklen_t peer_size = sizeof(peer);
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &local_size) != 0) continue;
    if (PortOf(local) != local_port) continue;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peer_size) != 0) continue;
    if (!visit(fd, PortOf(peer))) return;
  }
}

// Applies `act` to the accepted connection (local port, peer port). True when one was found and `act`
// succeeded on it.
bool ActOnConnection(int local_port, int remote_port, const std::function<bool(int)>& act) {
  bool done = false;
  ForEachConnection(local_port, [&](int fd, int peer_port) {
    if (peer_port != remote_port) return true;
    done = act(fd);
    return false;
  });
  return done;
}

}  // namespace

bool ShutdownConnection(int local_port, int remote_port) {
  return ActOnConnection(local_port, remote_port, [](int fd) {
    ShutdownSocket(fd);
    return true;
  });
}

bool ResetConnection(int local_port, int remote_port) {
  return ActOnConnection(local_port, remote_port, ResetSocket);
}

void ShutdownAllConnections(int local_port) {
  ForEachConnection(local_port, [](int fd, int) {
    ShutdownSocket(fd);
    return true;
  });
}

void BlockSigpipeInThisThread() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

}  // namespace router_sim
