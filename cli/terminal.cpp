#include "cli/terminal.h"

#include <cstdio>
#include <iostream>

#include "cli/safe_field.h"
#include "mirelo/platform/terminal.h"
#include "mirelo/text/case_folding.h"

namespace mirelo::cli {
namespace {

constexpr char kInterrupt = 0x03;
constexpr char kEndOfText = 0x04;
constexpr char kBackspace = 0x08;
constexpr char kDelete = 0x7f;

void WriteError(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

// Removes the last UTF-8 character: its continuation bytes and its first byte.
void DropLastCharacter(std::string& line) {
  while (!line.empty() && (static_cast<unsigned char>(line.back()) & 0xC0U) == 0x80U) line.pop_back();
  if (!line.empty()) line.pop_back();
}

// The keys typed up to the end of the line, as the terminal hands them over one by one.
HiddenLine ReadTypedLine() {
  std::string line;
  int typed = 0;
  while ((typed = std::getchar()) != EOF && typed != '\n' && typed != '\r') {
    if (typed == kInterrupt || typed == kEndOfText) {
      return {.error = Error::New("the password prompt was cancelled"), .interrupted = typed == kInterrupt};
    }
    if (typed == kBackspace || typed == kDelete) {
      DropLastCharacter(line);
      continue;
    }
    line.push_back(static_cast<char>(typed));
  }
  return {.text = line};
}

}  // namespace

bool StdinIsTerminal() {
  return platform::IsTerminal(platform::StandardStream::Input);
}
bool StdoutIsTerminal() {
  return platform::IsTerminal(platform::StandardStream::Output);
}

void WriteNote(std::string_view text) {
  WriteError("mirelo: " + SafeField(text) + "\n");
}

HiddenLine ReadHiddenLine(std::string_view prompt) {
  // Silent before the prompt shows, so nothing typed in answer to it is echoed or thrown away.
  const platform::SilentInput silent;
  WriteError(prompt);
  const HiddenLine line = ReadTypedLine();
  WriteError("\n");
  return line;
}

bool Confirm(std::string_view question) {
  WriteError(std::string(question) + " [y/N] ");
  std::string answer;
  if (!std::getline(std::cin, answer)) return false;
  return text::EqualFold(answer, "y") || text::EqualFold(answer, "yes");
}

}  // namespace mirelo::cli
