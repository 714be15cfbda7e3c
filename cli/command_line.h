#pragma once

#include "cli/exit_status.h"

namespace mirelo::cli {

// Parses the command line and runs the chosen subcommand. Help and --version end with 0, a command
// line that does not parse with 2 and CLI11's message on standard error.
ExitStatus RunCommandLine(int argc, char** argv);

}  // namespace mirelo::cli
