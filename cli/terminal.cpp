#include "cli/terminal.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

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

// Raw, silent reading for as long as the object lives: no echo, no line editing and no signal keys,
// so that Ctrl-C arrives as a character and the settings are always put back.
class SilentTerminal {
 public:
  SilentTerminal() {
    saved_ = tcgetattr(STDIN_FILENO, &previous_) == 0;
    if (!saved_) return;
    termios silent = previous_;
    silent.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | ISIG);
    silent.c_cc[VMIN] = 1;
    silent.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &silent);
  }
  ~SilentTerminal() {
    if (saved_) tcsetattr(STDIN_FILENO, TCSAFLUSH, &previous_);
  }
  SilentTerminal(const SilentTerminal&) = delete;
  SilentTerminal& operator=(const SilentTerminal&) = delete;

 private:
  termios previous_{};
  bool saved_ = false;
};

// Removes the last UTF-8 character: its continuation bytes and its first byte.
void DropLastCharacter(std::string& line) {
  while (!line.empty() && (static_cast<unsigned char>(line.back()) & 0xC0U) == 0x80U) line.pop_back();
  if (!line.empty()) line.pop_back();
}

}  // namespace

bool StdinIsTerminal() {
  return isatty(STDIN_FILENO) == 1;
}
bool StdoutIsTerminal() {
  return isatty(STDOUT_FILENO) == 1;
}

Result<std::string> ReadHiddenLine(std::string_view prompt) {
  WriteError(prompt);
  std::string line;
  {
    const SilentTerminal silent;
    char typed = 0;
    while (::read(STDIN_FILENO, &typed, 1) == 1 && typed != '\n' && typed != '\r') {
      if (typed == kInterrupt || typed == kEndOfText) {
        WriteError("\n");
        return {{}, Error::New("the password prompt was cancelled")};
      }
      if (typed == kBackspace || typed == kDelete) {
        DropLastCharacter(line);
        continue;
      }
      line.push_back(typed);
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
