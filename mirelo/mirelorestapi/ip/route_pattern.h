#pragma once

#include <memory>
#include <optional>
#include <string_view>

namespace re2 {
class RE2;
}

namespace mirelo::mirelorestapi {

// A route line of a route-list file: "route ADD <network> MASK <mask>", anywhere in the line, in any
// letter case, with exactly one space between the words. The dots are not escaped on purpose: each
// stands for any one character, so "1,2,3,4" fits too and is refused only by the conversion.
inline constexpr std::string_view kRoutePattern = R"((?i)route ADD (\d+.\d+.\d+.\d+) MASK (\d+.\d+.\d+.\d+))";

// The two texts a route line yields, exactly as they stand in the line.
struct RouteLine {
  std::string_view network;
  std::string_view mask;
};

// The route pattern, compiled once for each operation and then matched against every line of a text.
class RoutePattern {
 public:
  RoutePattern();
  ~RoutePattern();
  RoutePattern(const RoutePattern&) = delete;
  RoutePattern& operator=(const RoutePattern&) = delete;

  // The leftmost match in the line; nothing when the line is not a route line.
  std::optional<RouteLine> Match(std::string_view line) const;

 private:
  std::unique_ptr<re2::RE2> compiled_;
};

// Takes the next non-empty piece of the text between line feeds off its front; none when only empty
// pieces are left. A carriage return before a line feed stays at the end of its piece.
inline std::optional<std::string_view> TakeLine(std::string_view& text) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty()) return line;
  }
  return std::nullopt;
}

// Calls `visit` with every non-empty piece of the text between line feeds, in order (see TakeLine).
// `visit` returns false to stop early.
template <typename Visit>
void ForEachLine(std::string_view text, Visit&& visit) {
  while (const std::optional<std::string_view> line = TakeLine(text)) {
    if (!visit(*line)) return;
  }
}

}  // namespace mirelo::mirelorestapi
