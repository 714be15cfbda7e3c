/*
 * Treats a text file as a queue of scripted answers: each call reads the whole file under the
 * lock, cuts off the first line and writes the remainder back before handing that line out.
 */
#include "shell/devserver/dialog_answers.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "mirelo/platform/files.h"

namespace mireloui::shell::devserver {

namespace {

mirelo::Error Rewrite(const std::string& path, const std::string& content) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << content;
  file.close();
  // Closing first flushes the buffer, so a write that fails late still shows in the stream's state
  // here.
  if (!file)
    return mirelo::Error::Format("cannot rewrite the dialog answers file {}: {}", path, std::strerror(errno));
  return {};
}

}  // namespace

mirelo::Result<std::string> DialogAnswers::Next() {
  const std::scoped_lock lock(mutex_);
  std::error_code missing;
  if (path_.empty() || !std::filesystem::exists(path_, missing)) return {};
  mirelo::Result<std::string> content = mirelo::platform::ReadWholeFile(path_);
  if (content.error || content.value.empty()) return {{}, content.error};
  const auto lineEnd = content.value.find('\n');
  std::string answer = content.value.substr(0, lineEnd);
  if (answer.ends_with('\r')) answer.pop_back();
  // With "a\r\nb\n" the answer is "a" and "b\n" stays; a last line without a newline leaves the
  // file empty.
  const std::string rest = lineEnd == std::string::npos ? "" : content.value.substr(lineEnd + 1);
  if (mirelo::Error failure = Rewrite(path_, rest)) return {{}, failure};
  return {answer, {}};
}

}  // namespace mireloui::shell::devserver
