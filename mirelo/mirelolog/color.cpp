#include "mirelo/mirelolog/color.h"

#include <fmt/format.h>

#include <cstdlib>

#include "mirelo/mirelolog/console.h"

namespace mirelo::mirelolog {
namespace {

bool EnvironmentIs(const char* name, std::string_view value) {
  const char* current = std::getenv(name);
  return current != nullptr && value == current;
}

bool EnvironmentNonEmpty(const char* name) {
  const char* current = std::getenv(name);
  return current != nullptr && *current != '\0';
}

}  // namespace

bool ColorEnabled() {
  if (EnvironmentNonEmpty("NO_COLOR") || EnvironmentIs("TERM", "dumb")) return false;
  return StdoutIsTerminal();
}

std::string Colorize(std::string_view text, int code) {
  if (!ColorEnabled()) return std::string(text);
  return fmt::format("\x1b[{}m{}\x1b[0m", code, text);
}

}  // namespace mirelo::mirelolog
