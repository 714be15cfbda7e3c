/*
 * Decides whether to colour text and wraps it in escape sequences. The environment and the console
 * stream are consulted on every call, so a later change of either takes effect.
 */
#include "mirelo/mirelolog/color.h"

#include <fmt/format.h>

#include <atomic>
#include <cstdlib>

#include "mirelo/mirelolog/console.h"

namespace mirelo::mirelolog {
namespace {

std::atomic<bool> switchedOff{false};

}  // namespace

bool ColorRule(const char* noColor, const char* term, bool outputIsTerminal) {
  const bool noColorSet = noColor != nullptr && *noColor != '\0';
  const bool dumbTerminal = term != nullptr && std::string_view(term) == "dumb";
  return !noColorSet && !dumbTerminal && outputIsTerminal;
}

bool ColorEnabled() {
  return !switchedOff && ColorRule(std::getenv("NO_COLOR"), std::getenv("TERM"), ConsoleIsTerminal());
}

void SwitchColorOff() {
  switchedOff = true;
}

std::string Colorize(std::string_view text, int code) {
  if (!ColorEnabled()) return std::string(text);
  // Code 32 puts ESC[32m before the text; the closing ESC[0m resets all attributes, not just the
  // colour.
  return fmt::format("\x1b[{}m{}\x1b[0m", code, text);
}

}  // namespace mirelo::mirelolog
