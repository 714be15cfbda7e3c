/*
 * Turns the credential options into the address, login and password for a router.
 * ResolveRouterSettings first swaps a saved router's name for its address and login, then checks
 * that both are there, and only then looks for a password. The saved name noted in the first step
 * is what lets the password step ask the service's credentials and the keyring.
 */
#include "cli/credentials.h"

#include <cstdlib>
#include <filesystem>

#include "cli/saved_routers.h"
#include "cli/terminal.h"
#include "mirelo/platform/files.h"
#include "mirelo/platform/path_text.h"

namespace mirelo::cli {
namespace {

// The password as the prompt gives it: the typed line, or why there is none.
HiddenLine ResolvePassword(const CredentialOptions& options) {
  // A password file that was named but can't be used ends the search with its error; no other
  // source is tried in its place.
  if (!options.passwordFile.empty()) {
    Result<std::string> password = ReadPasswordFile(options.passwordFile);
    return {.text = password.value, .error = password.error};
  }
  // A variable that is set but empty counts as not set.
  if (const char* password = std::getenv("MIRELO_PASSWORD"); password != nullptr && *password != '\0') {
    return {.text = password};
  }
  // A keyring failure is kept rather than returned at once, because the prompt may still give the
  // password. It then shows up as a note before the prompt, or is added to the error when there is
  // no terminal.
  Error keyring;
  if (!options.savedName.empty()) {
    const platform::StoredPassword stored =
        SavedRouterPassword(options.savedName, options.router, options.login);
    if (stored.value) return {.text = *stored.value};
    keyring = stored.error;
  }
  if (!StdinIsTerminal()) {
    return {
        .error = Append(
            Error::New(
                "no password: set MIRELO_PASSWORD, give --password-file, or run on a terminal to be asked"),
            keyring)};
  }
  if (keyring) WriteNote(keyring.Text() + "; asking for the password");
  return ReadHiddenLine("Password for " + options.login + " at " + options.router + ": ");
}

// The options with a saved router's address and login in place of its name.
Result<CredentialOptions> WithSavedRouter(CredentialOptions options) {
  // An empty router passes through for ResolveRouterSettings to report. A plain address leaves
  // savedName empty, so the stored passwords are not looked up for it.
  if (options.router.empty() || routers::IsRouterAddress(options.router)) return {std::move(options), {}};
  const Result<routers::SavedRouter> saved = SavedRouterNamed(options.router);
  if (saved.error) return {{}, saved.error};
  options.router = saved.value.address;
  // The saved login replaces one given by --login or MIRELO_LOGIN.
  options.login = saved.value.login;
  options.savedName = saved.value.name;
  return {std::move(options), {}};
}

// The service's credential named like the router: its path, or none when the service has no
// credentials or the name cannot be a file name there.
std::optional<std::string> CredentialPath(const std::string& name) {
  const char* folder = std::getenv("CREDENTIALS_DIRECTORY");
  if (folder == nullptr || *folder == '\0') return std::nullopt;
  // The name becomes the last part of a path, so one with a separator, or one such as "..", would
  // lead to something other than a file directly in the folder.
  if (name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos) return std::nullopt;
  return std::string(folder) + "/" + name;
}

bool FileExists(const std::string& path) {
  // With an error code the check doesn't throw; a path that can't be looked at counts as absent.
  std::error_code ignored;
  return std::filesystem::exists(platform::PathFromUtf8(path), ignored);
}

}  // namespace

platform::StoredPassword SavedRouterPassword(const std::string& name, const std::string& address,
                                             const std::string& login) {
  // Once the credential file exists it decides the result: if reading it fails, the keyring is not
  // asked.
  if (const std::optional<std::string> credential = CredentialPath(name);
      credential && FileExists(*credential)) {
    Result<std::string> password = ReadPasswordFile(*credential);
    if (password.error) return {{}, Error::Wrap("service credential", password.error)};
    return {std::move(password.value), {}};
  }
  platform::StoredPassword stored = platform::LookUpPassword({.address = address, .login = login});
  if (stored.error.Locked()) {
    stored.error = {
        Error::Format("{}: unlock it to use the password stored for {}", stored.error.Text(), name), true};
  }
  return stored;
}

Result<std::string> ReadPasswordFile(const std::string& path) {
  Result<std::string> content = platform::ReadWholeFile(path, {.ownerOnly = true});
  if (content.error) return {{}, Error::Wrap("password file", content.error)};
  // Without a line break, find gives npos and substr takes the whole content. A file holding
  // "abc\r\nnote" gives "abc": the cut leaves "abc\r" and the next line drops the '\r'. Spaces
  // stay part of the password.
  std::string password = content.value.substr(0, content.value.find('\n'));
  if (!password.empty() && password.back() == '\r') password.pop_back();
  if (password.empty()) return {{}, Error::Format("password file {} is empty", path)};
  return {password, {}};
}

ResolvedSettings ResolveRouterSettings(const CredentialOptions& given) {
  const Result<CredentialOptions> named = WithSavedRouter(given);
  if (named.error) return {.error = named.error, .status = ExitStatus::WrongUsage};
  const CredentialOptions& options = named.value;
  if (options.router.empty()) {
    return {.error = Error::New("no router: give --router URL or set MIRELO_ROUTER"),
            .status = ExitStatus::WrongUsage};
  }
  if (options.login.empty()) {
    return {.error = Error::New("no login: give --login NAME or set MIRELO_LOGIN"),
            .status = ExitStatus::WrongUsage};
  }
  // Comes after the router and login checks, so nobody is asked for a password in a run that can't
  // start, and the prompt can name both.
  const HiddenLine password = ResolvePassword(options);
  if (password.error) {
    return {.error = password.error,
            .status = password.interrupted ? ExitStatus::Stopped : ExitStatus::WrongUsage};
  }
  return {.value = {.URL = options.router, .Login = options.login, .Password = password.text}};
}

}  // namespace mirelo::cli
