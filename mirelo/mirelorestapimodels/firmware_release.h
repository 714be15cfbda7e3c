#pragma once

#include <compare>
#include <optional>
#include <string_view>

namespace mirelo::mirelorestapimodels {

// The leading parts of a firmware's "release" text, "5.01.A.3.0-0": major 5, minor 1, stage A and
// build 3; what follows the build does not order releases here. Stages run A (alpha), B (beta),
// C (release).
struct FirmwareRelease {
  unsigned major = 0;
  unsigned minor = 0;
  char stage = 'A';
  unsigned build = 0;

  auto operator<=>(const FirmwareRelease&) const = default;
};

// The release read from its text, or nothing when the text does not start as above.
std::optional<FirmwareRelease> ReadFirmwareRelease(std::string_view release);

}  // namespace mirelo::mirelorestapimodels
