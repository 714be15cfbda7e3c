#pragma once

#include <string>
#include <string_view>

#include "mirelo/errors/error.h"

// Talking to the person at the terminal: the no-echo password prompt and yes/no questions, both on
// standard error so that standard output keeps only results.
namespace mirelo::cli {

bool StdinIsTerminal();
bool StdoutIsTerminal();

// A line read without echo, or the error that ended the reading; `interrupted` when that was Ctrl-C.
struct [[nodiscard]] HiddenLine {
  std::string text;
  Error error;
  bool interrupted = false;
};

// Shows the prompt and reads one line from the terminal without echoing it. Ctrl-C and Ctrl-D
// cancel the reading with an error instead of ending the program, so the terminal gets its echo back.
HiddenLine ReadHiddenLine(std::string_view prompt);

// A note for the person on standard error: "mirelo: " and the text, escaped as SafeField does.
void WriteNote(std::string_view text);

// Asks the question and reads the answer from standard input: true only for "y" or "yes".
bool Confirm(std::string_view question);

}  // namespace mirelo::cli
