// user-path: adds a folder to the user's PATH or removes it, for the setup program and its
// uninstaller. NSIS's own strings are too short for a long PATH and would cut it; here the value is
// read and written whole, and every other entry stays as it was.
//
//   user-path add FOLDER      FOLDER becomes the last entry (nothing changes if it is there already)
//   user-path remove FOLDER   every entry naming FOLDER goes
//
// Programs started afterwards see the change: running ones are told by WM_SETTINGCHANGE.
#include <fmt/format.h>
#include <windows.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "mirelo/platform/support_windows.h"
#include "packaging/windows/user-path/path_entries.h"

namespace {

using mirelo::platform::SystemMessage;
using mirelo::platform::Utf8;
using mireloui::user_path::WithFolder;
using mireloui::user_path::WithoutFolder;

constexpr wchar_t kEnvironmentKey[] = L"Environment";
constexpr wchar_t kPathValue[] = L"Path";

struct PathValue {
  DWORD type = REG_EXPAND_SZ;
  std::wstring text;
};

class RegistryKey {
 public:
  RegistryKey() = default;
  ~RegistryKey() {
    if (key_ != nullptr) ::RegCloseKey(key_);
  }
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;

  HKEY Get() const { return key_; }
  HKEY* Out() { return &key_; }

 private:
  HKEY key_ = nullptr;
};

[[noreturn]] void Fail(std::string_view what, LSTATUS status) {
  fmt::print(stderr, "user-path: {}: {}\n", what, SystemMessage(static_cast<DWORD>(status)));
  std::exit(1);
}

PathValue ReadPath(HKEY key) {
  PathValue value;
  DWORD size = 0;
  for (;;) {
    value.text.resize(size / sizeof(wchar_t) + 1);
    size = static_cast<DWORD>(value.text.size() * sizeof(wchar_t));
    const LSTATUS status = ::RegQueryValueExW(key, kPathValue, nullptr, &value.type,
                                              reinterpret_cast<BYTE*>(value.text.data()), &size);
    if (status == ERROR_FILE_NOT_FOUND) return {};
    if (status == ERROR_MORE_DATA) continue;
    if (status != ERROR_SUCCESS) Fail("cannot read the user's PATH", status);
    break;
  }
  if (value.type != REG_SZ && value.type != REG_EXPAND_SZ) {
    fmt::print(stderr, "user-path: the user's PATH is no text (registry type {}); it is left as it is\n",
               value.type);
    std::exit(1);
  }
  value.text.resize(size / sizeof(wchar_t));
  while (!value.text.empty() && value.text.back() == L'\0') value.text.pop_back();
  return value;
}

void WritePath(HKEY key, const PathValue& old_value, const std::wstring& text) {
  LSTATUS status;
  if (text.empty()) {
    status = ::RegDeleteValueW(key, kPathValue);
  } else {
    const auto bytes = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
    status = ::RegSetValueExW(key, kPathValue, 0, old_value.type, reinterpret_cast<const BYTE*>(text.c_str()),
                              bytes);
  }
  if (status != ERROR_SUCCESS) Fail("cannot write the user's PATH", status);
}

// Explorer and other running programs read the environment again; one that hangs is not waited for.
void AnnounceChange() {
  ::SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(kEnvironmentKey),
                        SMTO_ABORTIFHUNG, 5000, nullptr);
}

int Usage() {
  fmt::print(stderr, "usage: user-path add FOLDER | user-path remove FOLDER\n");
  return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) return Usage();
  const std::wstring_view action = argv[1];
  const std::wstring_view folder = argv[2];
  if ((action != L"add" && action != L"remove") || folder.empty()) return Usage();

  RegistryKey key;
  const LSTATUS opened = ::RegCreateKeyExW(HKEY_CURRENT_USER, kEnvironmentKey, 0, nullptr, 0,
                                           KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, key.Out(), nullptr);
  if (opened != ERROR_SUCCESS) Fail("cannot open the user's environment", opened);

  const PathValue path = ReadPath(key.Get());
  const std::wstring changed =
      action == L"add" ? WithFolder(path.text, folder) : WithoutFolder(path.text, folder);
  if (changed == path.text) return 0;
  WritePath(key.Get(), path, changed);
  AnnounceChange();
  fmt::print("user-path: {} {} {} the user's PATH\n", action == L"add" ? "added" : "removed", Utf8(folder),
             action == L"add" ? "to" : "from");
  return 0;
}
