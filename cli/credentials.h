#pragma once

#include <string>

#include "cli/exit_status.h"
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
  // Set when the router was given by a saved router's name: its password may be in the keyring.
  bool savedRouter = false;
};

// The router settings, or the error that left them unknown with the exit status it ends the run
// with: Ctrl-C at the password prompt is a stop, every other failure a usage error.
struct [[nodiscard]] ResolvedSettings {
  config::RouterSettings value;
  Error error;
  ExitStatus status = ExitStatus::Done;
};

// The router settings: the address and login given, or a saved router's when the router is given by
// name; the password from --password-file, else MIRELO_PASSWORD, else (for a saved router) the
// keyring, else a prompt
// without echo when standard input is a terminal.
ResolvedSettings ResolveRouterSettings(const CredentialOptions& options);

// The first line of the file, which must be readable by its owner only.
[[nodiscard]] Result<std::string> ReadPasswordFile(const std::string& path);

}  // namespace mirelo::cli
