#pragma once

#include <fmt/format.h>

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mirelo {

// An error value: empty means success. A wrapped error keeps its cause; a combined error keeps its
// members flat and reads as their texts joined by "; ".
class [[nodiscard]] Error {
 public:
  Error() = default;

  static Error New(std::string text);
  template <typename... Args>
  static Error Format(fmt::format_string<Args...> format, Args&&... args) {
    return New(fmt::format(format, std::forward<Args>(args)...));
  }
  // "prefix: cause", remembering the cause.
  static Error Wrap(std::string_view prefix, const Error& cause);

  explicit operator bool() const { return state_ != nullptr; }
  const std::string& Text() const;
  const Error* Cause() const;
  const std::vector<Error>& Members() const;
  bool IsCombined() const { return !Members().empty(); }

  friend Error Append(const Error& accumulated, const Error& next);
  friend Error Combine(std::span<const Error> errors);

 private:
  struct State;
  std::shared_ptr<const State> state_;
};

// The multi-error rule: adding nothing changes nothing, one error to none gives that error, and
// adding to a combined error extends its list (combined errors never nest).
Error Append(const Error& accumulated, const Error& next);

// Combines many errors at once, in order, by the same rule as repeated Append (in linear time).
Error Combine(std::span<const Error> errors);

// A result together with its error, for functions that return both.
template <typename T>
struct [[nodiscard]] Result {
  T value{};
  Error error;
};

}  // namespace mirelo
