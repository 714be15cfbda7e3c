#pragma once

#include <string>
#include <string_view>

namespace mirelo::text {

// Text from the router or a route list made safe for the user's terminal: ESC and the other control
// characters (C0, DEL, C1) are shown escaped ("\x1b"), so that no text from outside can move the
// cursor, recolour or retitle the terminal. Tab stays, and so does a carriage return at the very end,
// as the console lines print the lines of a Windows route list.
std::string ConsoleSafe(std::string_view text);

}  // namespace mirelo::text
