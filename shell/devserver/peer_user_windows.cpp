// Windows: the TCP table names the process that holds the other end of a connection, and that
// process's token names its user.
#include <winsock2.h>
#include <ws2tcpip.h>
// After the sockets' headers, which must come before windows.h.
#include <iphlpapi.h>
#include <windows.h>

#include <cstring>
#include <vector>

#include "mirelo/platform/owner_only_windows.h"
#include "shell/devserver/connection_ends.h"
#include "shell/devserver/peer_user.h"

namespace mireloui::shell::devserver {
namespace {

// The system's TCP connections of one address family with their processes; empty when it cannot be read.
std::vector<BYTE> ConnectionTable(ULONG family) {
  std::vector<BYTE> table;
  DWORD size = 0;
  for (int attempt = 0; attempt < 8; ++attempt) {
    const DWORD failed = ::GetExtendedTcpTable(table.empty() ? nullptr : table.data(), &size, FALSE, family,
                                               TCP_TABLE_OWNER_PID_CONNECTIONS, 0);
    if (failed == NO_ERROR) return table;
    if (failed != ERROR_INSUFFICIENT_BUFFER) break;
    table.resize(size);  // connections come and go between the calls: ask again with the size it gave
  }
  return {};
}

// A row's port is in network order in the low half of its word.
bool SamePort(DWORD rowPort, u_short port) {
  return static_cast<u_short>(rowPort) == port;
}

bool Matches(const MIB_TCPROW_OWNER_PID& row, const sockaddr_in& from, const sockaddr_in& to) {
  return row.dwLocalAddr == from.sin_addr.s_addr && SamePort(row.dwLocalPort, from.sin_port) &&
         row.dwRemoteAddr == to.sin_addr.s_addr && SamePort(row.dwRemotePort, to.sin_port);
}

bool Matches(const MIB_TCP6ROW_OWNER_PID& row, const sockaddr_in6& from, const sockaddr_in6& to) {
  return std::memcmp(row.ucLocalAddr, &from.sin6_addr, sizeof row.ucLocalAddr) == 0 &&
         SamePort(row.dwLocalPort, from.sin6_port) &&
         std::memcmp(row.ucRemoteAddr, &to.sin6_addr, sizeof row.ucRemoteAddr) == 0 &&
         SamePort(row.dwRemotePort, to.sin6_port);
}

// The process whose connection goes from `from` (its local end) to `to`, in the table of `family`
// (MIB_TCPTABLE_OWNER_PID or MIB_TCP6TABLE_OWNER_PID): nothing when there is no such connection, 0
// when the system does not say whose it is.
template <typename Table, typename Address>
std::optional<DWORD> OwningProcess(ULONG family, const sockaddr_storage& from, const sockaddr_storage& to) {
  const std::vector<BYTE> bytes = ConnectionTable(family);
  if (bytes.empty()) return std::nullopt;
  const auto* table = reinterpret_cast<const Table*>(bytes.data());
  for (DWORD i = 0; i < table->dwNumEntries; ++i) {
    if (Matches(table->table[i], reinterpret_cast<const Address&>(from),
                reinterpret_cast<const Address&>(to))) {
      return table->table[i].dwOwningPid;
    }
  }
  return std::nullopt;
}

// Wine names no process in its TCP table (every row's is 0); all its processes, and the Unix ones
// beside them, run as one Unix user there.
bool RunningUnderWine() {
  const HMODULE system = ::GetModuleHandleA("ntdll.dll");
  return system != nullptr && ::GetProcAddress(system, "wine_get_version") != nullptr;
}

}  // namespace

std::string OwnUser() {
  return mirelo::platform::UserOfProcess(::GetCurrentProcess()).value_or("");
}

std::optional<std::string> PeerUser(socket_t socket) {
  const std::optional<ConnectionEnds> ends = EndsOf(socket);
  if (!ends) return std::nullopt;
  const std::optional<DWORD> owner =
      ends->local.ss_family == AF_INET
          ? OwningProcess<MIB_TCPTABLE_OWNER_PID, sockaddr_in>(AF_INET, ends->peer, ends->local)
          : OwningProcess<MIB_TCP6TABLE_OWNER_PID, sockaddr_in6>(AF_INET6, ends->peer, ends->local);
  if (!owner) return std::nullopt;
  if (*owner == 0) return RunningUnderWine() ? std::optional(OwnUser()) : std::nullopt;
  const HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, *owner);
  if (process == nullptr) return std::nullopt;
  std::optional<std::string> user = mirelo::platform::UserOfProcess(process);
  ::CloseHandle(process);
  return user;
}

}  // namespace mireloui::shell::devserver
