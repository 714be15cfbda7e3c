#pragma once

#include <string>

#include "mirelo/config/router_settings.h"
#include "mirelo/errors/error.h"

namespace mirelo::cli {

// Where the router and its credentials come from. The router address and the login are options
// (or MIRELO_ROUTER and MIRELO_LOGIN, which CLI11 reads for them); the password never is, because a
// command line is visible to every user of the machine.
struct CredentialOptions {
  std::string router;
  std::string login;
  std::string passwordFile;
};

// The router settings: the password from --password-file, else MIRELO_PASSWORD, else a prompt
// without echo when standard input is a terminal. Every failure is a usage error.
[[nodiscard]] Result<config::RouterSettings> ResolveRouterSettings(const CredentialOptions& options);

// The first line of the file, which must be readable by its owner only.
[[nodiscard]] Result<std::string> ReadPasswordFile(const std::string& path);

}  // namespace mirelo::cli
