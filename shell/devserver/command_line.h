#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "mirelo/errors/error.h"
#include "shell/devserver/listen_address.h"

namespace mireloui::shell::devserver {

struct DevServerOptions {
  ListenAddress listen;
  std::string token;          // made at random when not given
  bool tokenMadeUp = false;   // true when the token was made here, so only the banner can tell it
  std::string dialogAnswers;  // empty: every file dialog is cancelled
  // After a stop signal: what still runs then (a call's request, a reply in transfer) is cut.
  std::chrono::milliseconds stopWithin{std::chrono::seconds(10)};
};

// Reads: [--listen HOST:PORT] [--token TOKEN] [--dialog-answers FILE] [--stop-within SECONDS], each
// also as --name=value.
mirelo::Result<DevServerOptions> ParseCommandLine(const std::vector<std::string>& arguments);

// "--version" alone is answered by the program's entry before these options are read.
inline constexpr const char* kUsage =
    "usage: mireloui-devserver [--listen HOST:PORT] [--token TOKEN] [--dialog-answers FILE]\n"
    "                          [--stop-within SECONDS]\n"
    "       mireloui-devserver --version";

}  // namespace mireloui::shell::devserver
