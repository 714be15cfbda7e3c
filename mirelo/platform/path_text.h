#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// Paths between the library's UTF-8 text and std::filesystem. A path made from a plain std::string
// is read in the system's legacy code page on Windows, which cannot spell every name (a Cyrillic
// folder on an English system); going through char8_t text keeps every name on every system.
namespace mirelo::platform {

inline std::filesystem::path PathFromUtf8(std::string_view text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

inline std::string Utf8FromPath(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return {text.begin(), text.end()};
}

}  // namespace mirelo::platform
