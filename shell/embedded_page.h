#pragma once

#include <span>
#include <string_view>

namespace mireloui::shell {

// One file of the page, built into the program from the page's build output.
struct EmbeddedFile {
  std::string_view path;  // relative to the folder of index.html, e.g. "assets/index-1a2b3c.js"
  std::string_view content;
};

// Every page file; defined by the source file that the build generates from the page's output.
std::span<const EmbeddedFile> EmbeddedPage();

// The file a request path names ("/" and "" name index.html); null when the page has no such file.
const EmbeddedFile* FindPageFile(std::string_view requestPath);

// The page's rules for the web engine, sent with every page file: its own files only, plus inline
// styles (the components set style attributes); no plug-ins, no framing, no form posts.
inline constexpr const char* kContentSecurityPolicy =
    "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data:; "
    "font-src 'self' data:; connect-src 'self'; object-src 'none'; base-uri 'none'; form-action 'none'; "
    "frame-ancestors 'none'";

}  // namespace mireloui::shell
