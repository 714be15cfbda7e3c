#include "mirelo/mirelorestapimodels/firmware_release.h"

#include <charconv>

namespace mirelo::mirelorestapimodels {
namespace {

// The text up to the next "." (or the end), taken off the front of `rest`.
std::string_view NextReleasePart(std::string_view& rest) {
  const std::size_t dot = rest.find('.');
  const std::string_view part = rest.substr(0, dot);
  rest = dot == std::string_view::npos ? std::string_view() : rest.substr(dot + 1);
  return part;
}

// A part made of decimal digits alone.
std::optional<unsigned> ReleaseNumber(std::string_view part) {
  unsigned value = 0;
  const auto [end, failure] = std::from_chars(part.data(), part.data() + part.size(), value);
  if (part.empty() || failure != std::errc() || end != part.data() + part.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<FirmwareRelease> ReadFirmwareRelease(std::string_view release) {
  std::string_view rest = release;
  const std::optional<unsigned> major = ReleaseNumber(NextReleasePart(rest));
  const std::optional<unsigned> minor = ReleaseNumber(NextReleasePart(rest));
  const std::string_view stage = NextReleasePart(rest);
  const std::optional<unsigned> build = ReleaseNumber(NextReleasePart(rest));
  if (!major || !minor || !build || stage.size() != 1 || stage[0] < 'A' || stage[0] > 'C')
    return std::nullopt;
  return FirmwareRelease{*major, *minor, stage[0], *build};
}

}  // namespace mirelo::mirelorestapimodels
