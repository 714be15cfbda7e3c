#include "mirelo/mirelorestapi/common/command_text.h"

#include <fmt/format.h>

#include "mirelo/text/utf8.h"

namespace mirelo::mirelorestapi {
namespace {

bool BreaksCommandWord(const text::CodePoint& point) {
  return !point.valid || text::IsWhiteSpace(point.value) || point.value < 0x20 || point.value == 0x7F ||
         point.value == U'"';
}

bool StaysInPath(char byte) {
  return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
         byte == '-' || byte == '_' || byte == '~';
}

}  // namespace

Error CheckCommandWord(std::string_view what, std::string_view value) {
  bool fits = !value.empty();
  for (std::string_view rest = value; fits && !rest.empty();) {
    const text::CodePoint point = text::DecodeFront(rest);
    fits = !BreaksCommandWord(point);
    rest.remove_prefix(point.length);
  }
  if (fits) return {};
  return Error::Format("{} {:?} can't go into a router command: it must be one word without spaces, quotes or control characters",
                       what, value);
}

std::string PathSegment(std::string_view value) {
  std::string segment;
  for (const char byte : value) {
    if (StaysInPath(byte)) {
      segment += byte;
    } else {
      segment += fmt::format("%{:02X}", static_cast<unsigned char>(byte));
    }
  }
  return segment;
}

}  // namespace mirelo::mirelorestapi
