#pragma once

#include <string_view>

namespace mirelo::mirelolog {

// The stream that console lines (progress, spinner, information) go to. Standard output unless the
// program chooses otherwise: the command-line edition keeps standard output for its results.
enum class ConsoleStream { StandardOutput, StandardError };

// Chooses the console stream; called once at start-up, before any console line is written.
void SetConsoleStream(ConsoleStream stream);

// Writes text to the console stream as one piece, ignoring write errors.
void WriteConsole(std::string_view text);

// True when the console stream is a terminal.
bool ConsoleIsTerminal();

}  // namespace mirelo::mirelolog
