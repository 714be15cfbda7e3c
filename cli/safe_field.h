#pragma once

#include <string>
#include <string_view>

namespace mirelo::cli {

// Text from the router or a route list made safe for one field of mirelo's output that is not JSON
// (a table cell, a tab-separated value, a report, an error), on a terminal or a pipe alike: every
// control character is shown escaped ("\x1b"), the tab and the carriage return too, so that no text
// from outside can move the cursor, recolour or retitle the terminal, or add a column to a script's
// lines.
std::string SafeField(std::string_view text);

}  // namespace mirelo::cli
