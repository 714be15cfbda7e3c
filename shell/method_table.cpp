/*
 * Stores handlers by name, with a separate set marking those that answer at once, and words the
 * errors for calls that do not fit. Binding a name again replaces its handler.
 */
#include "shell/method_table.h"

namespace mireloui::shell {

// "[json.exception.type_error.302] type must be string" becomes "type must be string"; a text
// without the closing "] " stays whole.
std::string binding::DecodingFailureText(const std::exception& failure) {
  std::string text = failure.what();
  if (text.starts_with("[json.exception.")) {
    const auto tagEnd = text.find("] ");
    if (tagEnd != std::string::npos) text.erase(0, tagEnd + 2);
  }
  return text;
}

std::string binding::WrongArgumentCount(const std::string& name, std::size_t expected, std::size_t given) {
  return fmt::format("{} expects {} argument{}, but the call passed {}", name, expected,
                     expected == 1 ? "" : "s", given);
}

void MethodTable::Add(const std::string& name, Handler handler) {
  handlers_[name] = std::move(handler);
  instant_.erase(name);  // a handler added this way may wait
}

void MethodTable::Merge(const MethodTable& other) {
  for (const auto& [name, handler] : other.handlers_) Add(name, handler);
  // Must follow the loop, because Add clears the mark of each name it stores.
  instant_.insert(other.instant_.begin(), other.instant_.end());
}

const Handler* MethodTable::Find(std::string_view name) const {
  const auto entry = handlers_.find(name);
  return entry == handlers_.end() ? nullptr : &entry->second;
}

}  // namespace mireloui::shell
