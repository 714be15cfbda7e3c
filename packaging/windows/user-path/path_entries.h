#pragma once

#include <string>
#include <string_view>

// A PATH value is a list of folders separated by semicolons. These edits add or remove one folder and
// keep every other entry exactly as written (empty ones too), however long the value is.
namespace mireloui::user_path {

// Whether a PATH entry names the folder: letters in any case, trailing backslashes ignored, as
// Windows looks programs up.
bool NamesFolder(std::wstring_view entry, std::wstring_view folder);

// The value with the folder as its last entry; unchanged when an entry names the folder already.
std::wstring WithFolder(std::wstring_view path, std::wstring_view folder);

// The value without the entries that name the folder.
std::wstring WithoutFolder(std::wstring_view path, std::wstring_view folder);

}  // namespace mireloui::user_path
