/*
 * Swaps HOME for a temporary directory and restores it on destruction; the flag tells an unset
 * HOME from an empty one.
 */
#include "tests/support/scoped_home.h"

#include <stdlib.h>

namespace mirelo::testing {

ScopedHome::ScopedHome() {
  if (const char* current = ::getenv("HOME")) {
    previous_ = current;
    hadPrevious_ = true;
  }
  ::setenv("HOME", home_.Path().c_str(), 1);
}

ScopedHome::~ScopedHome() {
  if (hadPrevious_) {
    ::setenv("HOME", previous_.c_str(), 1);
  } else {
    ::unsetenv("HOME");
  }
}

}  // namespace mirelo::testing
