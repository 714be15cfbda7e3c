/*
 * Answers terminal questions with POSIX calls and, while a SilentInput lives, keeps standard input
 * from echoing or waiting for whole lines. The constructor stores the settings it found in saved_
 * and the destructor puts them back; when they cannot be read, saved_ is empty and neither changes
 * anything.
 */
#include <termios.h>
#include <unistd.h>

#include "mirelo/platform/terminal.h"

namespace mirelo::platform {
namespace {

int DescriptorOf(StandardStream stream) {
  switch (stream) {
    case StandardStream::Input:
      return STDIN_FILENO;
    case StandardStream::Output:
      return STDOUT_FILENO;
    case StandardStream::Error:
      break;
  }
  return STDERR_FILENO;
}

}  // namespace

bool IsTerminal(StandardStream stream) {
  return ::isatty(DescriptorOf(stream)) == 1;
}

struct SilentInput::Saved {
  termios settings{};
};

SilentInput::SilentInput() : saved_(std::make_unique<Saved>()) {
  if (::tcgetattr(STDIN_FILENO, &saved_->settings) != 0) {
    saved_.reset();
    return;
  }
  // The change goes into a copy, as saved_ must keep what the destructor restores.
  termios silent = saved_->settings;
  // Without ISIG, Ctrl-C comes in as the character 0x03 and raises no signal.
  silent.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | ISIG);
  // With ICANON off, these two make a read wait for one byte, with no time limit.
  silent.c_cc[VMIN] = 1;
  silent.c_cc[VTIME] = 0;
  ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &silent);
}

SilentInput::~SilentInput() {
  // TCSAFLUSH also drops keys typed but not yet read, so they do not reach whatever reads the
  // terminal next.
  if (saved_) ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_->settings);
}

// A terminal here takes UTF-8 and escape sequences as it is.
struct ConsoleSession::Saved {};

ConsoleSession::ConsoleSession() = default;
ConsoleSession::~ConsoleSession() = default;

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return {argv, argv + argc};
}

bool SpinnerEndsColouring() {
  return false;
}

}  // namespace mirelo::platform
