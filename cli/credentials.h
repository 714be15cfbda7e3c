#pragma once

#include <optional>
#include <string>

#include "cli/exit_status.h"
#include "mirelo/config/router_settings.h"
#include "mirelo/errors/error.h"
#include "mirelo/platform/secret_store.h"

namespace mirelo::cli {

// Where the router and its credentials come from. The router address and the login are options
// (or MIRELO_ROUTER and MIRELO_LOGIN, which CLI11 reads for them); the password never is, because a
// command line is visible to every user of the machine.
struct CredentialOptions {
  std::string router;
  std::string login;
  std::string passwordFile;
  // The saved router's name when the router was given by it: its password may be among the service's
  // credentials or in the keyring.
  std::string savedName;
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
// service's credentials or the keyring (see SavedRouterPassword), else a prompt without echo when
// standard input is a terminal.
ResolvedSettings ResolveRouterSettings(const CredentialOptions& options);

// A saved router's stored password: the file named like the router in $CREDENTIALS_DIRECTORY (the
// credentials a service manager hands a service) when there is one, else the keyring's. None, with
// the keyring's error when it could not be asked or is locked (saying to unlock it).
[[nodiscard]] platform::StoredPassword SavedRouterPassword(const std::string& name,
                                                           const std::string& address,
                                                           const std::string& login);

// The first line of the file, which must be readable by its owner only.
[[nodiscard]] Result<std::string> ReadPasswordFile(const std::string& path);

}  // namespace mirelo::cli
