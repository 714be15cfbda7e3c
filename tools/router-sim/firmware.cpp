/*
 * Reads a release text into parts that can be ordered, then answers from those parts whether the
 * release takes the second-generation ASC values and which title belongs to it. Both questions go
 * through ParseRelease, and each has its own answer for text it cannot read: false for the first,
 * the text itself for the second.
 */
#include "tools/router-sim/firmware.h"

#include <vector>

#include "tools/router-sim/text.h"

namespace router_sim {
namespace {

constexpr Release kFirstSecondGenerationAsc{5, 1, Release::Stage::kAlpha, 3};

std::optional<Release::Stage> StageOf(std::string_view letter) {
  if (letter == "A") return Release::Stage::kAlpha;
  if (letter == "B") return Release::Stage::kBeta;
  if (letter == "C") return Release::Stage::kStable;
  return std::nullopt;
}

}  // namespace

std::optional<Release> ParseRelease(std::string_view text) {
  std::vector<std::string> parts;
  size_t start = 0;
  // Stops after four parts, so in "5.01.A.3.0-0" the tail "0-0" is never looked at; with fewer
  // than four the text is refused below.
  while (parts.size() < 4) {
    const size_t dot = text.find('.', start);
    parts.emplace_back(text.substr(start, dot == std::string_view::npos ? dot : dot - start));
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  if (parts.size() < 4) return std::nullopt;
  const auto major = ParseNumber(parts[0], 0, 999);
  const auto minor = ParseNumber(parts[1], 0, 999);
  const auto stage = StageOf(parts[2]);
  const auto build = ParseNumber(parts[3], 0, 999);
  if (!major || !minor || !stage || !build) return std::nullopt;
  return Release{static_cast<int>(*major), static_cast<int>(*minor), *stage, static_cast<int>(*build)};
}

bool TakesSecondGenerationAsc(const std::string& release) {
  const auto parsed = ParseRelease(release);
  // Parts are compared in the order major, minor, stage, build: 5.1 beta 0 passes although its
  // build is below 3.
  return parsed && *parsed >= kFirstSecondGenerationAsc;
}

std::string TitleOf(const std::string& release) {
  const auto parsed = ParseRelease(release);
  if (!parsed) return release;
  const std::string version = std::to_string(parsed->major) + "." + std::to_string(parsed->minor);
  const std::string build = std::to_string(parsed->build);
  switch (parsed->stage) {
    case Release::Stage::kAlpha:
      return version + " Alpha " + build;
    case Release::Stage::kBeta:
      return version + " Beta " + build;
    case Release::Stage::kStable:
      break;
  }
  return version + "." + build;
}

}  // namespace router_sim
