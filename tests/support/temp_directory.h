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
