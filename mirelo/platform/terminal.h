#pragma once

#include <memory>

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

}  // namespace mirelo::platform
