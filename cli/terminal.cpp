#include "cli/terminal.h"

#include <cstdio>
#include <iostream>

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

}  // namespace

bool StdinIsTerminal() {
  return platform::IsTerminal(platform::StandardStream::Input);
}
bool StdoutIsTerminal() {
  return platform::IsTerminal(platform::StandardStream::Output);
}

Result<std::string> ReadHiddenLine(std::string_view prompt) {
  WriteError(prompt);
  std::string line;
  {
    const platform::SilentInput silent;
    int typed = 0;
    while ((typed = std::getchar()) != EOF && typed != '\n' && typed != '\r') {
      if (typed == kInterrupt || typed == kEndOfText) {
        WriteError("\n");
        return {{}, Error::New("the password prompt was cancelled")};
      }
      if (typed == kBackspace || typed == kDelete) {
        DropLastCharacter(line);
        continue;
      }
      line.push_back(static_cast<char>(typed));
    }
  }
  WriteError("\n");
  return {line, {}};
}

bool Confirm(std::string_view question) {
  WriteError(std::string(question) + " [y/N] ");
  std::string answer;
  if (!std::getline(std::cin, answer)) return false;
  return text::EqualFold(answer, "y") || text::EqualFold(answer, "yes");
}

}  // namespace mirelo::cli
