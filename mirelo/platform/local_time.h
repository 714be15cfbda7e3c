#pragma once

#include <ctime>

namespace mirelo::platform {

// A moment on the computer's clock: the calendar fields in local time and that time's offset from UTC.
struct LocalTime {
  std::tm fields{};
  long utcOffsetSeconds = 0;
};

LocalTime ToLocalTime(std::time_t seconds);

}  // namespace mirelo::platform
