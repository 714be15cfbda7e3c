/*
 * Finds an embedded file by comparing the request path, without its leading slashes, exactly with
 * each stored path.
 */
#include "shell/embedded_page.h"

namespace mireloui::shell {

const EmbeddedFile* FindPageFile(std::string_view requestPath) {
  while (requestPath.starts_with('/')) requestPath.remove_prefix(1);
  // "/" is empty by now, while "//assets/a.js" has become "assets/a.js".
  if (requestPath.empty()) requestPath = "index.html";
  for (const EmbeddedFile& file : EmbeddedPage()) {
    if (file.path == requestPath) return &file;
  }
  return nullptr;
}

}  // namespace mireloui::shell
