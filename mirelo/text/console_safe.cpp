/*
 * Copies text code point by code point and writes control characters as visible hexadecimal
 * escapes, so U+009B (bytes C2 9B) comes out as the four characters \x9b.
 */
#include "mirelo/text/console_safe.h"

#include <fmt/format.h>

#include "mirelo/text/utf8.h"

namespace mirelo::text {
namespace {

bool IsControl(char32_t value) {
  return value < 0x20 || value == 0x7F || (value >= 0x80 && value <= 0x9F);
}

}  // namespace

std::string ConsoleSafe(std::string_view text) {
  std::string safe;
  safe.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const CodePoint point = DecodeFront(text.substr(at));
    // A line feed is escaped too, as \x0a; a carriage return passes only as the last byte.
    const bool keep = !point.valid || !IsControl(point.value) || point.value == U'\t' ||
                      (point.value == U'\r' && at + 1 == text.size());
    if (keep) {
      safe.append(text.substr(at, point.length));
    } else {
      safe += fmt::format("\\x{:02x}", static_cast<unsigned>(point.value));
    }
    at += point.length;
  }
  return safe;
}

}  // namespace mirelo::text
