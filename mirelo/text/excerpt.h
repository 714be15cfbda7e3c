#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace mirelo::text {

// Error texts quote a bad value from outside by its beginning only: a route list or a router reply
// may hold megabytes on one line.
inline constexpr std::size_t kExcerptBytes = 80;

// The value's first bytes, cut at a character boundary, with "..." marking the cut. Bytes that are
// not UTF-8 stay: the caller escapes or replaces them as its error text does.
std::string Excerpt(std::string_view value, std::size_t maxBytes = kExcerptBytes);

}  // namespace mirelo::text
