#pragma once

#include <chrono>
#include <string>

#include "mirelo/errors/error.h"

namespace mirelo::datafolder {

// Files left alone this long are removed by the clean-up.
inline constexpr auto kStaleAge = std::chrono::hours(168);

// Removes every file below the folder last modified at least a week before `now`, except the file
// `kept` directly in the folder and lock files ("*.lock") that are held; folders stay. The first error
// ends the walk.
[[nodiscard]] Error RemoveStaleFiles(const std::string& folder, std::chrono::system_clock::time_point now,
                                     const std::string& kept);

}  // namespace mirelo::datafolder
