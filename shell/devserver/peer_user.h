#pragma once

#include <httplib.h>

#include <optional>
#include <string>

// Who is at the other end of a loopback connection, one implementation per system (peer_user_posix.cpp,
// peer_user_windows.cpp). A user is named as the system names it: a user id on Linux ("1000"), a
// security identifier on Windows ("S-1-5-21-...").
namespace mireloui::shell::devserver {

// The user this process runs as; empty when it cannot be told.
std::string OwnUser();
// The user whose process holds the other end of the accepted loopback connection `socket`, found
// without reading from it; nothing when it cannot be told (the other end is closed already, say).
std::optional<std::string> PeerUser(socket_t socket);

}  // namespace mireloui::shell::devserver
