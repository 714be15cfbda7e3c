/*
 * Keeps the browser's start pages on disk and turns their paths into file addresses.
 * PrepareStartPages comes first, because it deletes whatever the folder holds; WriteStartPage then
 * puts a forwarding page at a path its caller picks, FileUrl gives the address of such a path, and
 * RemoveStartPage deletes the page afterwards. The functions share no state but the files
 * themselves.
 */
#include "shell/browserwindow/start_page.h"

#include <fmt/format.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "mirelo/platform/files.h"
#include "mirelo/platform/path_text.h"

namespace mireloui::shell::browserwindow {

namespace {

constexpr const char* kStartPagesFolder = "/start-pages";

// Takes an unsigned byte because isalnum is undefined for negative values, which a plain char from
// a UTF-8 sequence can be.
bool KeptInFileUrl(unsigned char byte) {
  return std::isalnum(byte) != 0 ||
         std::string_view("-._~/:").find(static_cast<char>(byte)) != std::string_view::npos;
}

}  // namespace

mirelo::Result<std::string> PrepareStartPages(const std::string& windowFolder) {
  const std::string folder = windowFolder + kStartPagesFolder;
  std::error_code failure;
  // A missing folder is no failure for remove_all, so a first run passes here too.
  std::filesystem::remove_all(mirelo::platform::PathFromUtf8(folder), failure);
  if (failure) return {{}, mirelo::Error::Format("cannot empty {}: {}", folder, failure.message())};
  if (mirelo::Error made = mirelo::platform::MakePrivateFolder(folder)) return {{}, made};
  return {folder, {}};
}

mirelo::Error WriteStartPage(const std::string& path, const std::string& address) {
  // No referrer, so the address with the ticket goes nowhere else; a refresh rather than a script,
  // so the page works wherever scripts are off.
  const std::string page = fmt::format(
      "<!doctype html>\n<meta charset=\"utf-8\">\n<meta name=\"referrer\" content=\"no-referrer\">\n"
      "<meta http-equiv=\"refresh\" content=\"0; url={}\">\n<title>mireloui</title>\n",
      address);
  return mirelo::platform::ReplacePrivateFile(path, page);
}

void RemoveStartPage(const std::string& path) {
  std::error_code failure;
  // Removing a page that is already gone sets no error, so it stays silent.
  std::filesystem::remove(mirelo::platform::PathFromUtf8(path), failure);
  if (!failure) return;
  fmt::print(stderr, "mireloui: note: cannot remove the spent start page {}: {}\n", path, failure.message());
  std::fflush(stderr);
}

std::string FileUrl(const std::string& path) {
  std::string url = path.starts_with('/') ? "file://" : "file:///";
  for (const char character : path) {
    const auto byte = static_cast<unsigned char>(character);
    if (character == '\\') {
      url += '/';
    } else if (KeptInFileUrl(byte)) {
      url += character;
    } else {
      url += fmt::format("%{:02X}", byte);
    }
  }
  return url;
}

}  // namespace mireloui::shell::browserwindow
