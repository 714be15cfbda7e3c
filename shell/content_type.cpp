/*
 * Finds a MIME type by comparing the end of the path, case-sensitively, with a fixed table, and
 * falls back to a generic binary type.
 */
#include "shell/content_type.h"

#include <array>
#include <utility>

namespace mireloui::shell {

std::string_view ContentTypeFor(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 14> kByExtension{{
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".webp", "image/webp"},
      {".ico", "image/x-icon"},
      {".woff", "font/woff"},
      {".woff2", "font/woff2"},
      {".txt", "text/plain; charset=utf-8"},
      {".wasm", "application/wasm"},
  }};
  for (const auto& [extension, type] : kByExtension) {
    // The dot is part of each entry, so "a.mjs" does not match ".js" and "a.woff2" does not match
    // ".woff"; the order of the table does not matter.
    if (path.ends_with(extension)) return type;
  }
  return "application/octet-stream";
}

}  // namespace mireloui::shell
