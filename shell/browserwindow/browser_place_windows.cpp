/*
 * Finds the window's browser, prepares its folder and opens addresses on Windows. The search goes
 * from the environment variable to the known browsers in table order, and for each browser from
 * its registration to the usual folders; a path is taken only when a file is there. Finding none
 * is a result of its own, an empty value without an error, so callers have to test both.
 */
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
// program folders (Program Files, Program Files (x86), the user's own programs).
struct KnownBrowser {
  const wchar_t* program;
  const wchar_t* folder;
};
constexpr std::array<KnownBrowser, 2> kBrowsers{{
    {L"msedge.exe", L"\\Microsoft\\Edge\\Application\\"},
    {L"chrome.exe", L"\\Google\\Chrome\\Application\\"},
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

mirelo::Error OpenInDefaultBrowser(const std::string& url) {
  // The open verb works on documents and programs as well, so the caller's scheme check is what
  // limits this to web addresses.
  const auto opened = reinterpret_cast<INT_PTR>(
      ::ShellExecuteW(nullptr, L"open", Utf16(url).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  // ShellExecute reports success as a value above 32.
  if (opened <= 32) {
    return mirelo::Error::Format("cannot open {} in the default browser: {}", url,
                                 mirelo::platform::SystemMessage(::GetLastError()));
  }
  return {};
}

}  // namespace mireloui::shell::browserwindow
