#pragma once

#include <chrono>
#include <string>

namespace mirelo::mirelospinner {

// The duration text of console lines: "1.500s", "2m5.300s"; whole minutes and other round figures in
// the compact form "1m0s", "250ms", "1h0m0s". The duration is expected rounded to the millisecond.
std::string getPrettyFormatedDuration(std::chrono::nanoseconds duration);

}  // namespace mirelo::mirelospinner
