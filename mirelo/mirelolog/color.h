#pragma once

#include <string>
#include <string_view>

namespace mirelo::mirelolog {

// Colouring is off when NO_COLOR is non-empty, TERM is "dumb" or the output is not a terminal.
// The variables are passed as read from the environment (null when unset).
bool ColorRule(const char* noColor, const char* term, bool outputIsTerminal);
// The rule applied to this process's environment and console stream.
bool ColorEnabled();
// Switches colouring off for the rest of the run, whatever the rule says.
void SwitchColorOff();

// The text wrapped in the colour's escape sequences, or bare when colouring is off.
std::string Colorize(std::string_view text, int code);
inline std::string Cyan(std::string_view text) {
  return Colorize(text, 36);
}
inline std::string Blue(std::string_view text) {
  return Colorize(text, 34);
}
inline std::string Green(std::string_view text) {
  return Colorize(text, 32);
}
inline std::string White(std::string_view text) {
  return Colorize(text, 37);
}

}  // namespace mirelo::mirelolog
