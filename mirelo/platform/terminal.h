#pragma once

#include <memory>
#include <string>
#include <vector>

namespace mirelo::platform {

enum class StandardStream { Input, Output, Error };

// True when the stream is a terminal (a console window on other systems).
bool IsTerminal(StandardStream stream);

// While the object lives, the terminal on standard input hands over every key as typed: no echo, no
// line editing, and no signal keys, so Ctrl-C arrives as the character 0x03. The settings before are
// put back at the end. Nothing happens when standard input is no terminal.
class SilentInput {
 public:
  SilentInput();
  ~SilentInput();
  SilentInput(const SilentInput&) = delete;
  SilentInput& operator=(const SilentInput&) = delete;

 private:
  struct Saved;
  std::unique_ptr<Saved> saved_;
};

// Set up once at the start of a console program, and put back when the object ends. On Windows the
// console then reads and writes UTF-8 (Cyrillic shows as it should), and a console that can process
// escape sequences (colours, the spinner's line) is told to. Elsewhere nothing changes.
class ConsoleSession {
 public:
  ConsoleSession();
  ~ConsoleSession();
  ConsoleSession(const ConsoleSession&) = delete;
  ConsoleSession& operator=(const ConsoleSession&) = delete;

 private:
  struct Saved;
  std::unique_ptr<Saved> saved_;
};

// The program's arguments as UTF-8 text. On Windows they are read from the wide command line, since
// `argv` is in the system's legacy code page and loses what it cannot spell (a Cyrillic folder name).
std::vector<std::string> ProgramArguments(int argc, char** argv);

// The same arguments in the form main() receives them, for code that takes that form.
class Utf8Arguments {
 public:
  Utf8Arguments(int argc, char** argv) : texts_(ProgramArguments(argc, argv)) {
    for (std::string& text : texts_) values_.push_back(text.data());
    values_.push_back(nullptr);
  }
  Utf8Arguments(const Utf8Arguments&) = delete;
  Utf8Arguments& operator=(const Utf8Arguments&) = delete;

  int Count() const { return static_cast<int>(texts_.size()); }
  char** Values() { return values_.data(); }

 private:
  std::vector<std::string> texts_;
  std::vector<char*> values_;
};

// True when starting a spinner switches colouring off for the rest of the run: on Windows outside
// Windows Terminal (WT_SESSION empty), never elsewhere.
bool SpinnerEndsColouring();

}  // namespace mirelo::platform
