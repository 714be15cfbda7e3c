#pragma once
// Firmware releases as /rci/show/version reports them ("5.01.A.3.0-0"), and what a release takes.

#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace router_sim {

// The parts of a release that order it: 5.01.A.3 is major 5, minor 1, an alpha, build 3.
struct Release {
  enum class Stage { kAlpha, kBeta, kStable };  // the letters A, B and C
  int major = 0;
  int minor = 0;
  Stage stage = Stage::kStable;
  int build = 0;
  auto operator<=>(const Release&) const = default;
};

// "MAJOR.MINOR.LETTER.BUILD", anything after the build ignored; nullopt when the text is not of that form.
std::optional<Release> ParseRelease(std::string_view text);
// True from 5.01.A.3 on (S3, S4, I1–I5, H ranges); a release that cannot be read counts as older.
bool TakesSecondGenerationAsc(const std::string& release);
// The title the router shows beside the release: "4.1.7" for 4.01.C.7, "5.1 Alpha 3" for 5.01.A.3; a
// release that cannot be read is its own title.
std::string TitleOf(const std::string& release);

}  // namespace router_sim
