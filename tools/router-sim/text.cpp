/*
 * Trims, splits, changes case and parses numbers by ASCII rules alone, independent of the C
 * locale. Bad numbers come back as nullopt, not as exceptions.
 */
#include "tools/router-sim/text.h"

#include <algorithm>

namespace router_sim {

std::string Trim(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r\n";
  const size_t begin = text.find_first_not_of(kBlanks);
  if (begin == std::string_view::npos) return {};
  const size_t end = text.find_last_not_of(kBlanks);
  return std::string(text.substr(begin, end - begin + 1));
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  return text;
}

std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return text;
}

bool IsDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

std::optional<int64_t> ParseNumber(std::string_view text, int64_t low, int64_t high) {
  // Nine digits reach at most 999999999, so the loop cannot overflow. Leading zeros count towards
  // the length: "0000000001" is refused.
  if (text.size() > 9 || !IsDigits(text)) return std::nullopt;
  int64_t value = 0;
  for (char c : text) value = value * 10 + (c - '0');
  if (value < low || value > high) return std::nullopt;
  return value;
}

std::optional<uint32_t> ParseUint32(std::string_view text) {
  if (text.size() > 10 || !IsDigits(text)) return std::nullopt;
  uint64_t value = 0;
  for (char c : text) value = value * 10 + static_cast<uint64_t>(c - '0');
  // Ten digits can exceed 32 bits, hence the 64-bit sum: "4294967295" passes, "4294967296" stops
  // here.
  if (value > UINT32_MAX) return std::nullopt;
  return static_cast<uint32_t>(value);
}

std::vector<std::string> SplitTrimmed(std::string_view text, char separator) {
  std::vector<std::string> out;
  size_t start = 0;
  // After the last piece `start` becomes size + 1, which ends the loop. With a comma as separator,
  // "a, ,b" gives "a" and "b".
  while (start <= text.size()) {
    size_t end = text.find(separator, start);
    if (end == std::string_view::npos) end = text.size();
    std::string piece = Trim(text.substr(start, end - start));
    if (!piece.empty()) out.push_back(std::move(piece));
    start = end + 1;
  }
  return out;
}

}  // namespace router_sim
