#include <time.h>

#include "mirelo/platform/local_time.h"

namespace mirelo::platform {

LocalTime ToLocalTime(std::time_t seconds) {
  LocalTime local;
  localtime_s(&local.fields, &seconds);
  // The calendar fields read as if they were UTC, less the moment itself, give the local offset.
  std::tm asUtc = local.fields;
  local.utcOffsetSeconds = static_cast<long>(_mkgmtime(&asUtc) - seconds);
  return local;
}

}  // namespace mirelo::platform
