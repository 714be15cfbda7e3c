#pragma once
// Small text helpers shared by the command, sign-in, import and command-line code.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace router_sim {

// Without leading and trailing blanks (space, tab, CR, LF).
std::string Trim(std::string_view text);
// ASCII letters in lower case; other bytes unchanged.
std::string Lower(std::string text);
// ASCII letters in upper case; other bytes unchanged.
std::string Upper(std::string text);
// True for a non-empty text of ASCII digits only.
bool IsDigits(std::string_view text);
// A decimal number of at most nine digits (no sign) within low..high; nullopt otherwise.
std::optional<int64_t> ParseNumber(std::string_view text, int64_t low, int64_t high);
// A decimal number of at most ten digits (no sign) that fits in 32 bits; nullopt otherwise.
std::optional<uint32_t> ParseUint32(std::string_view text);
// The pieces between separators, trimmed; empty pieces are left out.
std::vector<std::string> SplitTrimmed(std::string_view text, char separator);

}  // namespace router_sim
