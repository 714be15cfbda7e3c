#pragma once

#include <string>
#include <vector>

#include "mirelo/errors/error.h"
#include "shell/devserver/listen_address.h"

namespace mireloui::shell::devserver {

struct DevServerOptions {
  ListenAddress listen;
  std::string token;          // made at random when not given
  std::string dialogAnswers;  // empty: every file dialog is cancelled
};

// Reads: [--listen HOST:PORT] [--token TOKEN] [--dialog-answers FILE], each also as --name=value.
mirelo::Result<DevServerOptions> ParseCommandLine(const std::vector<std::string>& arguments);

inline constexpr const char* kUsage =
    "usage: mireloui-devserver [--listen HOST:PORT] [--token TOKEN] [--dialog-answers FILE]";

}  // namespace mireloui::shell::devserver
