/*
 * Turns a duration into console text by rounding it to milliseconds and then choosing one of two
 * forms by the seconds left over after whole minutes. With none left the compact form drops
 * trailing zeros; otherwise three decimals are kept.
 */
#include "mirelo/mirelospinner/duration.h"

#include <fmt/format.h>

namespace mirelo::mirelospinner {
namespace {

using std::chrono::duration_cast;
using std::chrono::milliseconds;

// The compact form: "0s", "250ms", or hours, minutes and seconds with up to three decimals.
std::string CompactDuration(milliseconds duration) {
  const long long total = duration.count();
  if (total == 0) return "0s";
  if (total < 1000) return fmt::format("{}ms", total);
  const long long hours = total / 3'600'000;
  const long long minutes = total / 60'000 % 60;
  const long long seconds = total / 1000 % 60;
  std::string text;
  if (hours > 0) text += fmt::format("{}h", hours);
  if (hours > 0 || minutes > 0) text += fmt::format("{}m", minutes);
  text += std::to_string(seconds);
  if (const long long fraction = total % 1000; fraction > 0) {
    // Padding to three digits keeps the place value before the trailing zeros go: 60'050 ms gives
    // "050", then "05", and the text "1m0.05s".
    std::string digits = fmt::format("{:03}", fraction);
    digits.erase(digits.find_last_not_of('0') + 1);
    text += "." + digits;
  }
  return text + "s";
}

}  // namespace

std::string getPrettyFormatedDuration(std::chrono::nanoseconds duration) {
  const auto rounded = std::chrono::round<milliseconds>(duration);
  const long long minutes = duration_cast<std::chrono::minutes>(rounded).count();
  long long seconds = duration_cast<std::chrono::seconds>(rounded).count();
  if (minutes > 0) seconds -= 60 * minutes;
  if (seconds == 0) return CompactDuration(rounded);

  const std::string millisecondDigits = std::to_string(rounded.count());
  // Seconds are not zero here, so a positive count has at least four digits and the last three are
  // the milliseconds: 125'300 ms gives 2 minutes, 5 seconds and "300".
  const std::string lastThree = millisecondDigits.substr(millisecondDigits.size() - 3);
  const std::string minutesText = minutes > 0 ? fmt::format("{}m", minutes) : "";
  return fmt::format("{}{}.{}s", minutesText, seconds, lastThree);
}

}  // namespace mirelo::mirelospinner
