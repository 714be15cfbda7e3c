/*
 * Builds each line whole, newline included, so that a single WriteConsole call keeps it in one
 * piece.
 */
#include "mirelo/mirelolog/log.h"

#include "mirelo/mirelolog/console.h"

namespace mirelo::mirelolog {

void Info(std::string_view message) {
  WriteConsole(fmt::format("{}\n", message));
}

void InfoSubStep(std::string_view message) {
  WriteConsole(fmt::format("      \u25aa {}\n", message));
}

}  // namespace mirelo::mirelolog
