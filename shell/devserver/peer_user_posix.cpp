// Linux: the kernel's socket diagnostics name the owner of the other end's socket; /proc/net/tcp and
// tcp6 do the same where the diagnostics are not there.
#include <arpa/inet.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>

#include "shell/devserver/connection_ends.h"
#include "shell/devserver/peer_user.h"

namespace mireloui::shell::devserver {
namespace {

// Copies an end's address and port into a socket id's fields, in network order as the kernel wants them.
void Fill(const sockaddr_storage& end, __be32 (&address)[4], __be16& port) {
  if (end.ss_family == AF_INET) {
    const auto& v4 = reinterpret_cast<const sockaddr_in&>(end);
    address[0] = v4.sin_addr.s_addr;
    port = v4.sin_port;
  } else {
    const auto& v6 = reinterpret_cast<const sockaddr_in6&>(end);
    std::memcpy(address, &v6.sin6_addr, sizeof v6.sin6_addr);
    port = v6.sin6_port;
  }
}

// A socket owned by no process any more (closed, or in TIME_WAIT) has no inode; its user says nothing.
std::optional<std::string> UserOfLiveSocket(std::uint32_t uid, std::uint64_t inode) {
  if (inode == 0) return std::nullopt;
  return std::to_string(uid);
}

enum class Asked { Answered, NotThere, Unavailable };

// Asks the socket diagnostics for the one socket whose local end is our peer's and whose remote end is
// ours: the other end of the connection.
Asked AskSocketDiagnostics(const ConnectionEnds& ends, std::optional<std::string>& user) {
  const int diagnostics = socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
  if (diagnostics < 0) return Asked::Unavailable;
  struct {
    nlmsghdr header;
    inet_diag_req_v2 request;
  } question{};
  question.header.nlmsg_len = sizeof question;
  question.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
  question.header.nlmsg_flags = NLM_F_REQUEST;
  question.request.sdiag_family = static_cast<std::uint8_t>(ends.local.ss_family);
  question.request.sdiag_protocol = IPPROTO_TCP;
  question.request.idiag_states = ~0U;
  Fill(ends.peer, question.request.id.idiag_src, question.request.id.idiag_sport);
  Fill(ends.local, question.request.id.idiag_dst, question.request.id.idiag_dport);
  question.request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
  question.request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
  sockaddr_nl kernel{};
  kernel.nl_family = AF_NETLINK;
  alignas(nlmsghdr) std::array<char, 8192> answer{};
  ssize_t got = -1;
  if (sendto(diagnostics, &question, sizeof question, 0, reinterpret_cast<sockaddr*>(&kernel),
             sizeof kernel) == static_cast<ssize_t>(sizeof question)) {
    do {
      got = recv(diagnostics, answer.data(), answer.size(), 0);
    } while (got < 0 && errno == EINTR);
  }
  close(diagnostics);
  const auto* header = reinterpret_cast<const nlmsghdr*>(answer.data());
  const char* content = answer.data() + NLMSG_HDRLEN;
  const auto holds = [&](std::size_t size) {
    return got >= 0 && header->nlmsg_len <= static_cast<std::size_t>(got) &&
           header->nlmsg_len >= NLMSG_HDRLEN + size;
  };
  if (header->nlmsg_type == NLMSG_ERROR && holds(sizeof(nlmsgerr))) {
    const auto* failure = reinterpret_cast<const nlmsgerr*>(content);
    return failure->error == -ENOENT ? Asked::NotThere : Asked::Unavailable;
  }
  if (header->nlmsg_type != SOCK_DIAG_BY_FAMILY || !holds(sizeof(inet_diag_msg))) return Asked::Unavailable;
  const auto* found = reinterpret_cast<const inet_diag_msg*>(content);
  user = UserOfLiveSocket(found->idiag_uid, found->idiag_inode);
  return Asked::Answered;
}

// An end as /proc/net/tcp shows it: the address's 32-bit words as they lie in memory, then the port, in
// hexadecimal ("0100007F:1F90" for 127.0.0.1:8080 on a little-endian machine).
std::string ProcText(const sockaddr_storage& end) {
  __be32 address[4] = {};
  __be16 port = 0;
  Fill(end, address, port);
  const int words = end.ss_family == AF_INET ? 1 : 4;
  std::string text;
  std::array<char, 16> word{};
  for (int i = 0; i < words; ++i) {
    std::snprintf(word.data(), word.size(), "%08X", address[i]);
    text += word.data();
  }
  std::snprintf(word.data(), word.size(), ":%04X", ntohs(port));
  return text + word.data();
}

// The line of /proc/net/tcp (or tcp6) whose local end is our peer's and whose remote end is ours.
std::optional<std::string> AskProcNet(const ConnectionEnds& ends) {
  std::ifstream table(ends.local.ss_family == AF_INET ? "/proc/net/tcp" : "/proc/net/tcp6");
  const std::string peer = ProcText(ends.peer);
  const std::string local = ProcText(ends.local);
  std::string line;
  std::getline(table, line);  // the column names
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, from, to, state, queues, timer, retransmits;
    std::uint32_t uid = 0;
    std::string timeout;
    std::uint64_t inode = 0;
    if (fields >> slot >> from >> to >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode &&
        from == peer && to == local) {
      return UserOfLiveSocket(uid, inode);
    }
  }
  return std::nullopt;
}

}  // namespace

std::string OwnUser() {
  return std::to_string(geteuid());
}

std::optional<std::string> PeerUser(socket_t socket) {
  const std::optional<ConnectionEnds> ends = EndsOf(socket);
  if (!ends) return std::nullopt;
  std::optional<std::string> user;
  if (AskSocketDiagnostics(*ends, user) != Asked::Unavailable) return user;
  return AskProcNet(*ends);
}

}  // namespace mireloui::shell::devserver
