#pragma once
// Splits one router command into words: blanks separate them, double quotes group them (a backslash
// inside quotes takes the next character as it is). An unclosed quote gives nullopt.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace router_sim {

std::optional<std::vector<std::string>> SplitCommand(std::string_view command);
std::string JoinWords(const std::vector<std::string>& words, size_t from);

}  // namespace router_sim
