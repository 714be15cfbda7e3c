#pragma once

#include <string>
#include <string_view>

#include "mirelo/errors/error.h"

namespace mireloui::shell::browserwindow {

// What a later start and the running program say over the instance link, a line each: the later
// start asks to show the window, the running program answers "ok" or "error REASON".
inline constexpr std::string_view kShowRequest = "show\n";

// The running program's answer after trying to show its window.
std::string ShowAnswer(const mirelo::Error& failure);
// The later start's reading of the answer: no error for "ok".
mirelo::Error ShowAnswerError(const std::string& answer);

}  // namespace mireloui::shell::browserwindow
