// mirelo: the command-line edition, over the same router library as the desktop program.
#include "cli/command_line.h"

int main(int argc, char** argv) {
  return static_cast<int>(mirelo::cli::RunCommandLine(argc, argv));
}
