#include "cli/credentials.h"

#include <cstdlib>

#include "cli/terminal.h"
#include "mirelo/platform/files.h"

namespace mirelo::cli {
namespace {

Result<std::string> ResolvePassword(const CredentialOptions& options) {
  if (!options.passwordFile.empty()) return ReadPasswordFile(options.passwordFile);
  if (const char* password = std::getenv("MIRELO_PASSWORD"); password != nullptr && *password != '\0') {
    return {password, {}};
  }
  if (!StdinIsTerminal()) {
    return {{},
            Error::New(
                "no password: set MIRELO_PASSWORD, give --password-file, or run on a terminal to be asked")};
  }
  return ReadHiddenLine("Password for " + options.login + " at " + options.router + ": ");
}

}  // namespace

Result<std::string> ReadPasswordFile(const std::string& path) {
  Result<std::string> content = platform::ReadWholeFile(path, {.ownerOnly = true});
  if (content.error) return {{}, Error::Wrap("password file", content.error)};
  std::string password = content.value.substr(0, content.value.find('\n'));
  if (!password.empty() && password.back() == '\r') password.pop_back();
  if (password.empty()) return {{}, Error::Format("password file {} is empty", path)};
  return {password, {}};
}

Result<config::RouterSettings> ResolveRouterSettings(const CredentialOptions& options) {
  if (options.router.empty()) return {{}, Error::New("no router: give --router URL or set MIRELO_ROUTER")};
  if (options.login.empty()) return {{}, Error::New("no login: give --login NAME or set MIRELO_LOGIN")};
  Result<std::string> password = ResolvePassword(options);
  if (password.error) return {{}, password.error};
  return {{.URL = options.router, .Login = options.login, .Password = password.value}, {}};
}

}  // namespace mirelo::cli
