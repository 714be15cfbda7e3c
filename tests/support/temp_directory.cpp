/*
 * Creates a uniquely named directory under the system's temporary folder, writes files into it and
 * deletes the whole tree on destruction. Paths are kept as UTF-8 text and converted at each
 * filesystem call.
 */
#include "tests/support/temp_directory.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "mirelo/crypto/digest.h"
#include "mirelo/platform/path_text.h"
#include "mirelo/platform/random.h"

namespace mirelo::testing {
namespace {

// "mirelo-test-" and 16 random hex digits: a name nobody else picks.
std::string RandomFolderName() {
  const Result<std::string> bytes = platform::RandomBytes(8);
  if (bytes.error)
    throw std::runtime_error("no random bytes for a temporary directory: " + bytes.error.Text());
  return "mirelo-test-" + crypto::HexText(bytes.value);
}

}  // namespace

TempDirectory::TempDirectory() {
  const std::filesystem::path path = std::filesystem::temp_directory_path() / RandomFolderName();
  // Returns false when the directory already exists, so a name clash throws instead of sharing a
  // folder.
  if (!std::filesystem::create_directory(path))
    throw std::runtime_error("cannot create a temporary directory");
  path_ = platform::Utf8FromPath(path);
}

TempDirectory::~TempDirectory() {
  // Taking an error code keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(platform::PathFromUtf8(path_), ignored);
}

std::string TempDirectory::WriteFile(const std::string& relativePath, const std::string& content) const {
  const std::filesystem::path full = platform::PathFromUtf8(path_) / platform::PathFromUtf8(relativePath);
  // Lets "a/b.txt" work without "a" existing.
  std::filesystem::create_directories(full.parent_path());
  std::ofstream(full, std::ios::binary) << content;
  return platform::Utf8FromPath(full);
}

}  // namespace mirelo::testing
