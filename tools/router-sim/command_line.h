#pragma once
// Splits one router command into words: blanks separate them, double quotes group them (a backslash
// inside quotes takes the next character as it is). An unclosed quote gives nullopt.

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace router_sim {

using Words = std::vector<std::string>;

std::optional<Words> SplitCommand(std::string_view command);
std::string JoinWords(const Words& words, size_t from);
// True when words[from], words[from + 1], … begin with `expected`.
bool WordsAt(const Words& words, size_t from, std::initializer_list<const char*> expected);

}  // namespace router_sim
