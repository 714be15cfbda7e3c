#pragma once

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <string_view>

namespace mireloui::testing {

// The stop bound a shutdown test gives the program, and the margin over it within which the program
// must have ended, counted from the stop signal. Both come from the environment when set there (the
// test presets set them), so that a run can measure another bound or give a slower machine more room:
// MIRELOUI_TEST_STOP_WITHIN in whole seconds, MIRELOUI_TEST_STOP_MARGIN_MS in milliseconds.
struct StopBound {
  int withinSeconds = 1;
  std::chrono::milliseconds margin{500};

  std::chrono::milliseconds Limit() const { return std::chrono::seconds(withinSeconds) + margin; }

  static StopBound FromEnvironment() {
    StopBound bound;
    bound.withinSeconds = WholeNumber("MIRELOUI_TEST_STOP_WITHIN", bound.withinSeconds);
    bound.margin =
        std::chrono::milliseconds(WholeNumber("MIRELOUI_TEST_STOP_MARGIN_MS", bound.margin.count()));
    return bound;
  }

 private:
  // The variable's value as a whole number; `otherwise` when it is unset or not one.
  template <typename Number>
  static Number WholeNumber(const char* variable, Number otherwise) {
    const char* text = std::getenv(variable);
    if (text == nullptr) return otherwise;
    const std::string_view value(text);
    Number number{};
    const auto [end, failure] = std::from_chars(value.data(), value.data() + value.size(), number);
    return failure == std::errc() && end == value.data() + value.size() ? number : otherwise;
  }
};

}  // namespace mireloui::testing
