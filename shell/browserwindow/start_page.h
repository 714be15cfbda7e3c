#pragma once

#include <string>

#include "mirelo/errors/error.h"

namespace mireloui::shell::browserwindow {

// The pages the browser is started on. Every local user can read a process's command line, so the
// browser is not given the address with the one-time ticket: it opens a start page, a file in the
// window's folder that only the user can read, which sends it on to that address.

// The folder for the start pages below the window's folder, made for the user alone and emptied of
// the pages an earlier run left there.
[[nodiscard]] mirelo::Result<std::string> PrepareStartPages(const std::string& windowFolder);

// Writes the page at `path`, for the user alone, forwarding to `address` (one of the server's own,
// which holds no character that needs escaping in HTML).
[[nodiscard]] mirelo::Error WriteStartPage(const std::string& path, const std::string& address);

// Removes a page once its ticket is spent; a page that cannot be removed is named on standard error.
void RemoveStartPage(const std::string& path);

// The file: address of an absolute path ("/a b/c" or "C:\a b\c"), every byte outside letters,
// digits and "-._~/:" percent-encoded.
[[nodiscard]] std::string FileUrl(const std::string& path);

}  // namespace mireloui::shell::browserwindow
