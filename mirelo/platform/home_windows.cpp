/*
 * Asks the shell for the user's known folders; the public functions differ only in the folder they
 * ask for and the name an error shows.
 */
#include <shlobj.h>

#include "mirelo/platform/home.h"
#include "mirelo/platform/support_windows.h"

namespace mirelo::platform {
namespace {

// A known folder's path, as the user's profile says (moved or renamed folders included).
Result<std::string> KnownFolder(REFKNOWNFOLDERID folder, std::string_view name) {
  wchar_t* path = nullptr;
  const HRESULT result = ::SHGetKnownFolderPath(folder, KF_FLAG_DEFAULT, nullptr, &path);
  // The text is copied out before the shell's buffer is freed, which must happen on failure too; a
  // failed call's path is never read.
  std::string found = SUCCEEDED(result) ? Utf8(path) : std::string();
  ::CoTaskMemFree(path);
  if (FAILED(result)) {
    return {{},
            Error::Format("the {} folder is not known: {}", name, SystemMessage(static_cast<DWORD>(result)))};
  }
  return {std::move(found), {}};
}

}  // namespace

Result<std::string> HomeDirectory() {
  return KnownFolder(FOLDERID_Profile, "user profile");
}

Result<std::string> ConfigDirectory() {
  return KnownFolder(FOLDERID_RoamingAppData, "application data");
}

Result<std::string> LocalDataDirectory() {
  return KnownFolder(FOLDERID_LocalAppData, "local application data");
}

}  // namespace mirelo::platform
