#pragma once

#include <mutex>
#include <string>

#include "mirelo/errors/error.h"

namespace mireloui::shell::devserver {

// The web mode cannot show file dialogs; a test scripts their answers in a file instead, one chosen
// path per line (an empty line means the user cancelled). Each dialog takes the first line and
// leaves the rest in the file. Without a file, or with a missing or empty one, dialogs are cancelled.
class DialogAnswers {
 public:
  explicit DialogAnswers(std::string path) : path_(std::move(path)) {}

  mirelo::Result<std::string> Next();

 private:
  std::mutex mutex_;
  std::string path_;
};

}  // namespace mireloui::shell::devserver
