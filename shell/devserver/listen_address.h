#pragma once

#include "mirelo/netaddr/loopback_address.h"

namespace mireloui::shell::devserver {

// The web mode listens on loopback only, read by the same parser as the router simulator's --listen.
using ListenAddress = mirelo::netaddr::LoopbackAddress;
using mirelo::netaddr::LowercaseHost;
using mirelo::netaddr::ParseLoopbackAddress;

inline constexpr const char* kDefaultListenAddress = "127.0.0.1:34115";

}  // namespace mireloui::shell::devserver
