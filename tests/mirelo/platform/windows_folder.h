#pragma once

#include <windows.h>

#include <filesystem>
#include <string>

#include "mirelo/platform/support_windows.h"

namespace mirelo::testing {

// A fresh folder with a Cyrillic name under the system's temporary folder, removed with everything
// in it at the end: every path the tests build on it goes through the wide-character calls.
class WindowsFolder {
 public:
  WindowsFolder() {
    wchar_t base[MAX_PATH + 1] = {};
    ::GetTempPathW(MAX_PATH + 1, base);
    path_ = std::filesystem::path(base) /
            (L"mirelo-тест-" + std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(++count_));
    std::filesystem::create_directories(path_);
  }
  ~WindowsFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  WindowsFolder(const WindowsFolder&) = delete;
  WindowsFolder& operator=(const WindowsFolder&) = delete;

  // The folder, or a path below it, as the library takes paths: UTF-8.
  std::string Path(const std::wstring& below = {}) const {
    return platform::Utf8((below.empty() ? path_ : path_ / below).native());
  }

 private:
  static inline int count_ = 0;
  std::filesystem::path path_;
};

}  // namespace mirelo::testing
