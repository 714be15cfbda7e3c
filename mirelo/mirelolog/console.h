#pragma once

#include <string_view>

namespace mirelo::mirelolog {

// Writes text to the standard output stream as one piece, ignoring write errors.
void WriteOut(std::string_view text);

// True when the standard output stream is a terminal.
bool StdoutIsTerminal();

}  // namespace mirelo::mirelolog
