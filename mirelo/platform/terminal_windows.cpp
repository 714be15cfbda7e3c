#include "mirelo/platform/support_windows.h"
// shellapi.h needs the types of windows.h, which support_windows.h brings.
#include <shellapi.h>

#include <cstdlib>
#include <optional>

#include "mirelo/platform/terminal.h"

namespace mirelo::platform {
namespace {

DWORD HandleNumberOf(StandardStream stream) {
  switch (stream) {
    case StandardStream::Input:
      return STD_INPUT_HANDLE;
    case StandardStream::Output:
      return STD_OUTPUT_HANDLE;
    case StandardStream::Error:
      break;
  }
  return STD_ERROR_HANDLE;
}

// The console mode of a standard stream; none when the stream is no console (a file, a pipe, NUL).
std::optional<DWORD> ConsoleMode(StandardStream stream) {
  DWORD mode = 0;
  if (::GetConsoleMode(::GetStdHandle(HandleNumberOf(stream)), &mode) == FALSE) return std::nullopt;
  return mode;
}

}  // namespace

bool IsTerminal(StandardStream stream) {
  return ConsoleMode(stream).has_value();
}

struct SilentInput::Saved {
  DWORD mode = 0;
};

SilentInput::SilentInput() {
  const std::optional<DWORD> mode = ConsoleMode(StandardStream::Input);
  if (!mode) return;
  saved_ = std::make_unique<Saved>(Saved{*mode});
  // Without processed input Ctrl-C arrives as the character 0x03 instead of as a stop signal.
  const DWORD silent =
      *mode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT | ENABLE_LINE_INPUT | ENABLE_PROCESSED_INPUT);
  ::SetConsoleMode(::GetStdHandle(STD_INPUT_HANDLE), silent);
}

SilentInput::~SilentInput() {
  if (saved_) ::SetConsoleMode(::GetStdHandle(STD_INPUT_HANDLE), saved_->mode);
}

struct ConsoleSession::Saved {
  UINT inputCodePage = 0;
  UINT outputCodePage = 0;
  std::optional<DWORD> outputMode;
  std::optional<DWORD> errorMode;
};

namespace {

// Switches escape-sequence processing on for an output console; a console without it keeps its mode.
void ProcessEscapes(StandardStream stream, const std::optional<DWORD>& mode) {
  if (mode)
    ::SetConsoleMode(::GetStdHandle(HandleNumberOf(stream)), *mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}

void Restore(StandardStream stream, const std::optional<DWORD>& mode) {
  if (mode) ::SetConsoleMode(::GetStdHandle(HandleNumberOf(stream)), *mode);
}

}  // namespace

ConsoleSession::ConsoleSession()
    : saved_(std::make_unique<Saved>(Saved{::GetConsoleCP(), ::GetConsoleOutputCP(),
                                           ConsoleMode(StandardStream::Output),
                                           ConsoleMode(StandardStream::Error)})) {
  // Without a console (a GUI program, output redirected) the code pages read 0 and stay untouched.
  if (saved_->inputCodePage != 0) ::SetConsoleCP(CP_UTF8);
  if (saved_->outputCodePage != 0) ::SetConsoleOutputCP(CP_UTF8);
  ProcessEscapes(StandardStream::Output, saved_->outputMode);
  ProcessEscapes(StandardStream::Error, saved_->errorMode);
}

ConsoleSession::~ConsoleSession() {
  if (saved_->inputCodePage != 0) ::SetConsoleCP(saved_->inputCodePage);
  if (saved_->outputCodePage != 0) ::SetConsoleOutputCP(saved_->outputCodePage);
  Restore(StandardStream::Output, saved_->outputMode);
  Restore(StandardStream::Error, saved_->errorMode);
}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  int count = 0;
  LocalMemory<wchar_t*> wide;
  *wide.Out() = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  // Should the wide command line be unreadable, the narrow one is all there is.
  if (wide.Get() == nullptr || count != argc) return {argv, argv + argc};
  std::vector<std::string> arguments;
  arguments.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) arguments.push_back(Utf8(wide.Get()[i]));
  return arguments;
}

bool SpinnerEndsColouring() {
  const wchar_t* session = _wgetenv(L"WT_SESSION");
  return session == nullptr || *session == L'\0';
}

}  // namespace mirelo::platform
