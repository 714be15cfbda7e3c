#include "tests/support/temp_directory.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace mirelo::testing {

TempDirectory::TempDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "mirelo-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a temporary directory");
  path_ = pattern;
}

TempDirectory::~TempDirectory() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDirectory::WriteFile(const std::string& relativePath, const std::string& content) const {
  const std::filesystem::path full = std::filesystem::path(path_) / relativePath;
  std::filesystem::create_directories(full.parent_path());
  std::ofstream(full, std::ios::binary) << content;
  return full.string();
}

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
