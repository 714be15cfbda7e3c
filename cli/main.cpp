// mirelo: the command-line edition, over the same router library as the desktop program.
#include "cli/command_line.h"
#include "mirelo/platform/terminal.h"

int main(int argc, char** argv) {
  const mirelo::platform::ConsoleSession console;
  mirelo::platform::Utf8Arguments arguments(argc, argv);
  return static_cast<int>(mirelo::cli::RunCommandLine(arguments.Count(), arguments.Values()));
}
