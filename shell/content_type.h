#pragma once

#include <string_view>

namespace mireloui::shell {

// The Content-Type of a page file, chosen by its extension. Module scripts must be served as
// JavaScript, or the web engine refuses to run them.
std::string_view ContentTypeFor(std::string_view path);

}  // namespace mireloui::shell
