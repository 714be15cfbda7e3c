#include "cli/safe_field.h"

#include "mirelo/text/console_safe.h"

namespace mirelo::cli {

// The console's rule escapes every control character but the tab and a final carriage return, which
// a progress line may show; a field escapes those two as well.
std::string SafeField(std::string_view text) {
  const std::string console = text::ConsoleSafe(text);
  std::string field;
  field.reserve(console.size());
  for (std::size_t at = 0; at < console.size(); ++at) {
    if (console[at] == '\t') {
      field += "\\x09";
    } else if (console[at] == '\r') {
      field += "\\x0d";
    } else {
      field += console[at];
    }
  }
  return field;
}

}  // namespace mirelo::cli
