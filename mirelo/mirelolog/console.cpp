/*
 * Writes console text to one of two standard streams. The writer and the terminal check read the
 * same atomic setting, so both follow the stream in use.
 */
#include "mirelo/mirelolog/console.h"

#include <atomic>
#include <cstdio>
#include <mutex>

#include "mirelo/platform/terminal.h"

namespace mirelo::mirelolog {
namespace {

std::atomic<ConsoleStream> consoleStream{ConsoleStream::StandardOutput};

std::FILE* ConsoleFile() {
  return consoleStream == ConsoleStream::StandardError ? stderr : stdout;
}

}  // namespace

void SetConsoleStream(ConsoleStream stream) {
  consoleStream = stream;
}

void WriteConsole(std::string_view text) {
  static std::mutex mutex;
  // Held through the flush, so that texts from several threads do not mix.
  std::lock_guard lock(mutex);
  std::FILE* file = ConsoleFile();
  std::fwrite(text.data(), 1, text.size(), file);
  // Without it, text could wait in the buffer.
  std::fflush(file);
}

bool ConsoleIsTerminal() {
  return platform::IsTerminal(consoleStream == ConsoleStream::StandardError
                                  ? platform::StandardStream::Error
                                  : platform::StandardStream::Output);
}

}  // namespace mirelo::mirelolog
