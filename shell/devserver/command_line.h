#pragma once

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
};

// Reads: [--listen HOST:PORT] [--token TOKEN] [--dialog-answers FILE], each also as --name=value.
mirelo::Result<DevServerOptions> ParseCommandLine(const std::vector<std::string>& arguments);

// "--version" alone is answered by the program's entry before these options are read.
inline constexpr const char* kUsage =
    "usage: mireloui-devserver [--listen HOST:PORT] [--token TOKEN] [--dialog-answers FILE]\n"
    "       mireloui-devserver --version";

}  // namespace mireloui::shell::devserver
