#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <array>
#include <optional>

#include "mirelo/platform/files.h"
#include "mirelo/platform/home.h"
#include "mirelo/platform/support_windows.h"
#include "shell/browserwindow/browser_place.h"

namespace mireloui::shell::browserwindow {

namespace {

using mirelo::platform::Utf16;
using mirelo::platform::Utf8;

// A browser as Windows knows it: its program's name in App Paths, then its usual folders below the
// program folders (Program Files, Program Files (x86), the user's own programs); and its name as its
// users know it.
struct KnownBrowser {
  const wchar_t* program;
  const wchar_t* folder;
  const char* name;
};
constexpr std::array<KnownBrowser, 2> kBrowsers{{
    {L"msedge.exe", L"\\Microsoft\\Edge\\Application\\", "Microsoft Edge"},
    {L"chrome.exe", L"\\Google\\Chrome\\Application\\", "Google Chrome"},
}};
constexpr std::array<const wchar_t*, 3> kProgramFolders{L"ProgramFiles", L"ProgramFiles(x86)",
                                                        L"LOCALAPPDATA"};
constexpr const wchar_t* kAppPaths = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";

std::optional<std::wstring> Variable(const wchar_t* name) {
  const wchar_t* value = _wgetenv(name);
  if (value == nullptr || *value == L'\0') return std::nullopt;
  // The text is copied into the returned string, since the pointer belongs to the C runtime and a
  // later environment change can invalidate it.
  return value;
}

bool IsFile(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The default value of the program's App Paths key, the machine's first and then the user's.
std::optional<std::wstring> RegisteredPath(const wchar_t* program) {
  const std::wstring key = std::wstring(kAppPaths) + program;
  for (const HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
    std::array<wchar_t, MAX_PATH * 2> path{};
    // Set again for each root because the call overwrites it. It counts bytes, not characters: 520
    // characters of two bytes make 1040, and a longer path fails the call and is passed over.
    DWORD size = sizeof path;
    // A registered path counts only while its file exists, so a stale machine entry still lets the
    // user's entry be tried.
    if (::RegGetValueW(root, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, path.data(), &size) ==
            ERROR_SUCCESS &&
        IsFile(path.data())) {
      return path.data();
    }
  }
  return std::nullopt;
}

std::optional<std::wstring> InstalledPath(const KnownBrowser& browser) {
  if (std::optional<std::wstring> registered = RegisteredPath(browser.program)) return registered;
  for (const wchar_t* variable : kProgramFolders) {
    const std::optional<std::wstring> folder = Variable(variable);
    if (!folder) continue;
    // The table's folders begin and end with a backslash, so plain joining gives, say, C:\Program
    // Files\Microsoft\Edge\Application\msedge.exe.
    const std::wstring path = *folder + browser.folder + browser.program;
    if (IsFile(path)) return path;
  }
  return std::nullopt;
}

}  // namespace

mirelo::Result<std::optional<std::string>> FindBrowser() {
  if (const std::optional<std::wstring> named = Variable(Utf16(kBrowserVariable).c_str())) {
    // A named browser that is missing is an error: falling back to another one would hide the
    // wrong setting.
    if (!IsFile(*named)) {
      return {
          {},
          mirelo::Error::Format("cannot run the browser for the window, {}: no such program", Utf8(*named))};
    }
    return {Utf8(*named), {}};
  }
  for (const KnownBrowser& browser : kBrowsers) {
    if (const std::optional<std::wstring> path = InstalledPath(browser)) return {Utf8(*path), {}};
  }
  return {std::nullopt, {}};
}

mirelo::Result<std::string> WindowFolder() {
  mirelo::Result<std::string> local = mirelo::platform::LocalDataDirectory();
  if (local.error) return local;
  const std::string folder = local.value + "\\mireloui";
  if (mirelo::Error failure = mirelo::platform::MakePrivateFolder(folder)) return {{}, failure};
  return {folder, {}};
}

std::string BrowsersToInstall() {
  std::string names;
  for (const KnownBrowser& browser : kBrowsers) {
    if (!names.empty()) names += &browser == &kBrowsers.back() ? " or " : ", ";
    names += browser.name;
  }
  return names;
}

mirelo::Error OpenInDefaultBrowser(const std::string& url) {
  const std::wstring address = Utf16(url);
  // Without the system's own error dialog, which would come before the caller's; done before the
  // call returns, as the program may end soon after.
  SHELLEXECUTEINFOW opening{};
  opening.cbSize = sizeof opening;
  opening.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  opening.lpVerb = L"open";
  opening.lpFile = address.c_str();
  opening.nShow = SW_SHOWNORMAL;
  if (::ShellExecuteExW(&opening) != FALSE) return {};
  const DWORD reason = ::GetLastError();
  // The answer code tells a missing association apart; the last error may name a step on the way
  // (Wine's "path not found").
  const auto answer = reinterpret_cast<INT_PTR>(opening.hInstApp);
  if (answer == SE_ERR_NOASSOC || answer == SE_ERR_ASSOCINCOMPLETE || reason == ERROR_NO_ASSOCIATION) {
    return mirelo::Error::New("Windows has no program for web addresses");
  }
  return mirelo::Error::New(mirelo::platform::SystemMessage(reason));
}

}  // namespace mireloui::shell::browserwindow
