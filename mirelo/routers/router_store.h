#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "mirelo/errors/error.h"
#include "mirelo/routers/router_list.h"

namespace mirelo::routers {

// The saved routers, kept in one file for the user alone (never a password in it). The desktop
// program and mirelo may both change it: each change happens under the file's lock and replaces the
// file in one step, so a reader sees the old list or the new one. A file that is damaged or of a
// newer format is refused, never overwritten; the error names it and says why.
class RouterStore {
 public:
  // The user's store: routers.json in the "mireloui" folder of the settings folder.
  [[nodiscard]] static Result<std::string> DefaultPath();

  // The store in that file (its folder is made for the user alone on the first change). A change
  // waits at most `lockWait` for another program's change to end.
  explicit RouterStore(std::string path, std::chrono::milliseconds lockWait = std::chrono::seconds(10));

  const std::string& Path() const { return path_; }

  // The saved routers; none while the file does not exist.
  [[nodiscard]] Result<RouterList> Load() const;

  // Reads the list under the lock, lets `change` edit it and writes it back. When `change` returns an
  // error, nothing is written and that error is the result.
  [[nodiscard]] Error Change(const std::function<Error(RouterList&)>& change) const;

 private:
  std::string path_;
  std::chrono::milliseconds lockWait_;
};

}  // namespace mirelo::routers
