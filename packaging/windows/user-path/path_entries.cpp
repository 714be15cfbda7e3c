/*
 * Edits a semicolon-separated list by splitting it into views of the caller's text, comparing each
 * entry with the folder and building a new string. The views own nothing, so the text has to
 * outlive them.
 */
#include "packaging/windows/user-path/path_entries.h"

#include <windows.h>

#include <vector>

namespace mireloui::user_path {
namespace {

constexpr wchar_t kSeparator = L';';

std::wstring_view WithoutTrailingBackslashes(std::wstring_view folder) {
  while (folder.size() > 1 && folder.back() == L'\\') folder.remove_suffix(1);
  return folder;
}

std::vector<std::wstring_view> Entries(std::wstring_view path) {
  std::vector<std::wstring_view> entries;
  for (std::size_t start = 0;;) {
    const std::size_t end = path.find(kSeparator, start);
    // Empty entries count: "a;;b" gives three, and an empty path gives one empty entry.
    entries.push_back(
        path.substr(start, end == std::wstring_view::npos ? std::wstring_view::npos : end - start));
    if (end == std::wstring_view::npos) return entries;
    start = end + 1;
  }
}

}  // namespace

bool NamesFolder(std::wstring_view entry, std::wstring_view folder) {
  entry = WithoutTrailingBackslashes(entry);
  folder = WithoutTrailingBackslashes(folder);
  return !entry.empty() && ::CompareStringOrdinal(entry.data(), static_cast<int>(entry.size()), folder.data(),
                                                  static_cast<int>(folder.size()), TRUE) == CSTR_EQUAL;
}

std::wstring WithFolder(std::wstring_view path, std::wstring_view folder) {
  for (const std::wstring_view entry : Entries(path)) {
    if (NamesFolder(entry, folder)) return std::wstring(path);
  }
  std::wstring result(path);
  if (!result.empty() && result.back() != kSeparator) result += kSeparator;
  return result += folder;
}

std::wstring WithoutFolder(std::wstring_view path, std::wstring_view folder) {
  std::wstring result;
  // A flag, not result.empty(), because a leading empty entry leaves the result empty: ";C:\A"
  // must keep its first semicolon.
  bool first = true;
  for (const std::wstring_view entry : Entries(path)) {
    if (NamesFolder(entry, folder)) continue;
    if (!first) result += kSeparator;
    result += entry;
    first = false;
  }
  return result;
}

}  // namespace mireloui::user_path
