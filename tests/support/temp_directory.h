#pragma once

#include <string>

namespace mirelo::testing {

// A fresh directory under the system's temporary folder, removed with everything in it at the end.
class TempDirectory {
 public:
  TempDirectory();
  ~TempDirectory();
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;

  const std::string& Path() const { return path_; }
  // Writes a file below the directory (parents created) and returns its full path.
  std::string WriteFile(const std::string& relativePath, const std::string& content) const;

 private:
  std::string path_;
};

}  // namespace mirelo::testing
