/*
 * Shortens text by whole code points: with a limit of 4, "abcé" (5 bytes) becomes "abc...", as the
 * dots come on top of the limit.
 */
#include "mirelo/text/excerpt.h"

#include "mirelo/text/utf8.h"

namespace mirelo::text {

std::string Excerpt(std::string_view value, std::size_t maxBytes) {
  if (value.size() <= maxBytes) return std::string(value);
  std::size_t end = 0;
  while (end < value.size()) {
    const std::size_t length = DecodeFront(value.substr(end)).length;
    if (end + length > maxBytes) break;
    end += length;
  }
  return std::string(value.substr(0, end)) + "...";
}

}  // namespace mirelo::text
