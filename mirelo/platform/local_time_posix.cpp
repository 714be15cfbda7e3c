/*
 * Converts with the reentrant localtime_r, which also fills in the offset, positive east of UTC.
 */
#include "mirelo/platform/local_time.h"

namespace mirelo::platform {

LocalTime ToLocalTime(std::time_t seconds) {
  LocalTime local;
  localtime_r(&seconds, &local.fields);
  local.utcOffsetSeconds = local.fields.tm_gmtoff;
  return local;
}

}  // namespace mirelo::platform
