#pragma once

#include <string>

#include "tests/support/temp_directory.h"

namespace mirelo::testing {

// Points HOME at a temporary directory for the lifetime of the object, so cookie files land there.
class ScopedHome {
 public:
  ScopedHome();
  ~ScopedHome();
  ScopedHome(const ScopedHome&) = delete;
  ScopedHome& operator=(const ScopedHome&) = delete;

  const std::string& Path() const { return home_.Path(); }
  std::string CacheDirectory() const { return home_.Path() + "/.mirelo"; }

 private:
  TempDirectory home_;
  std::string previous_;
  bool hadPrevious_ = false;
};

}  // namespace mirelo::testing
