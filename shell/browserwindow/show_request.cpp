/*
 * Turns the outcome of showing the window into one line of text and, on the asking side, turns
 * that line back into an error or none.
 */
#include "shell/browserwindow/show_request.h"

namespace mireloui::shell::browserwindow {

namespace {

constexpr std::string_view kShownAnswer = "ok\n";
constexpr std::string_view kErrorPrefix = "error ";

}  // namespace

std::string ShowAnswer(const mirelo::Error& failure) {
  return failure ? std::string(kErrorPrefix) + failure.Text() + "\n" : std::string(kShownAnswer);
}

mirelo::Error ShowAnswerError(const std::string& answer) {
  if (answer == kShownAnswer) return {};
  // A line without its newline was cut short and is no answer. "error busy\n" has 11 characters,
  // so substr(6, 4) leaves "busy".
  if (answer.starts_with(kErrorPrefix) && answer.ends_with('\n')) {
    return mirelo::Error::Format("the running program cannot show its window: {}",
                                 answer.substr(kErrorPrefix.size(), answer.size() - kErrorPrefix.size() - 1));
  }
  return mirelo::Error::New("the running program did not answer");
}

}  // namespace mireloui::shell::browserwindow
