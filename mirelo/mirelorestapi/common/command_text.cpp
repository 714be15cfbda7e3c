/*
 * Keeps outside values from changing the shape of a router command or a query path, in two
 * different ways. A command word with an unexpected byte is refused, while a path segment takes
 * any byte and encodes what may not stand as it is.
 */
#include "mirelo/mirelorestapi/common/command_text.h"

#include <fmt/format.h>

#include <algorithm>

#include "mirelo/text/excerpt.h"

namespace mirelo::mirelorestapi {
namespace {

// Interface ids ("GigabitEthernet0/0", "Wireguard0", "PPPoE0.2") and AWG values ("4", "111-222") are
// spelled with these alone; anything else is refused rather than escaped.
bool FitsCommandWord(char byte) {
  // The ranges are spelled out so that the result does not depend on the locale, and bytes outside
  // ASCII fall through to false.
  return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
         byte == '.' || byte == '_' || byte == '-' || byte == '/' || byte == ':';
}

bool StaysInPath(char byte) {
  return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
         byte == '-' || byte == '_' || byte == '~';
}

}  // namespace

Error CheckCommandWord(std::string_view what, std::string_view value) {
  if (!value.empty() && std::all_of(value.begin(), value.end(), FitsCommandWord)) return {};
  return Error::Format(
      "{} {:?} can't go into a router command: it must be one word of letters, digits, \".\", "
      "\"_\", \"-\", \"/\" and \":\"",
      what, text::Excerpt(value));
}

Error CheckInterfaceId(std::string_view interfaceId) {
  if (interfaceId.empty()) return Error::New("no interface id given: nothing was sent");
  return CheckCommandWord("interface id", interfaceId);
}

std::string PathSegment(std::string_view value) {
  std::string segment;
  for (const char byte : value) {
    if (StaysInPath(byte)) {
      segment += byte;
    } else {
      // "PPPoE0/1" becomes "PPPoE0%2F1". The cast gives a number from 0 to 255, which always fits
      // two hex digits.
      segment += fmt::format("%{:02X}", static_cast<unsigned char>(byte));
    }
  }
  return segment;
}

}  // namespace mirelo::mirelorestapi
