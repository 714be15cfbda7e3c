/*
 * Copies a text one decoded sequence at a time, keeping the well-formed ones and writing U+FFFD
 * for the rest.
 */
#include "mirelo/mirelorestapi/ip/utf8_text.h"

#include "mirelo/ini/utf8.h"

namespace mirelo::mirelorestapi {

std::string ReplaceInvalidUtf8(std::string_view text) {
  constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";
  std::string valid;
  valid.reserve(text.size());
  while (!text.empty()) {
    const ini::CodePoint point = ini::DecodeFront(text);
    valid += point.valid ? text.substr(0, point.length) : kReplacementCharacter;
    // The loop relies on a length of at least 1, for invalid points too, to reach the end.
    text.remove_prefix(point.length);
  }
  return valid;
}

}  // namespace mirelo::mirelorestapi
