#pragma once

#include <fmt/format.h>

#include <string_view>

namespace mirelo::mirelolog {

// An information line: the message and a newline.
void Info(std::string_view message);

// A sub-step line: six spaces, "▪", a space, the message and a newline.
void InfoSubStep(std::string_view message);

template <typename... Args>
void InfoSubStepf(fmt::format_string<Args...> format, Args&&... args) {
  InfoSubStep(fmt::format(format, std::forward<Args>(args)...));
}

}  // namespace mirelo::mirelolog
