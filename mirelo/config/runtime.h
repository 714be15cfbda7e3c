#pragma once

#include <optional>
#include <string_view>

#include "mirelo/mirelorestapimodels/version.h"

namespace mirelo::config {

struct RouterInfo {
  mirelorestapimodels::Version Version;
};

// Facts learnt from the router; kept in memory only.
struct Runtime {
  config::RouterInfo RouterInfo;
};

// The first firmware that takes the second generation of AWG fields.
inline constexpr std::string_view kAwgSecondGenerationFirmware = "5.01.A.3";

// Whether the router's firmware, by the release read at sign-in, takes the second generation of
// AWG fields; nothing when that release cannot be read (or was never read).
std::optional<bool> TakesAwgSecondGeneration(const Runtime& runtime);

}  // namespace mirelo::config
