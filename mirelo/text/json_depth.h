#pragma once

#include <cstddef>
#include <string_view>

namespace mirelo::text {

// How deep JSON read from outside (router replies, the cookie file, the page's calls) may nest. The
// JSON reader and the error texts built from a value walk it recursively, so a reply nested a
// hundred thousand levels deep would exhaust the stack.
inline constexpr std::size_t kMaxJsonDepth = 64;

// True when the JSON text opens more than `limit` arrays and objects inside one another. Brackets
// inside strings do not count; text that is not JSON is left for the JSON reader to refuse.
bool JsonNestedDeeperThan(std::string_view json, std::size_t limit = kMaxJsonDepth);

}  // namespace mirelo::text
