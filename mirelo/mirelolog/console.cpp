#include "mirelo/mirelolog/console.h"

#include <unistd.h>

#include <cstdio>
#include <mutex>

namespace mirelo::mirelolog {

void WriteOut(std::string_view text) {
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

bool StdoutIsTerminal() { return isatty(fileno(stdout)) == 1; }

}  // namespace mirelo::mirelolog
