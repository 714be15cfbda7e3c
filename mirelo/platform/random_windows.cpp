/*
 * Fills a string from the system's preferred random generator, in pieces because the call counts
 * bytes in a ULONG and the caller in a size_t; one failing piece turns the whole result into an
 * error.
 */
#include <windows.h>
// bcrypt.h needs the types of windows.h.
#include <bcrypt.h>

#include <algorithm>
#include <limits>

#include "mirelo/platform/random.h"
#include "mirelo/platform/support_windows.h"

namespace mirelo::platform {

Result<std::string> RandomBytes(std::size_t count) {
  std::string bytes(count, '\0');
  for (std::size_t done = 0; done < count;) {
    // The minimum is taken as size_t and never exceeds the largest ULONG, so the cast loses
    // nothing.
    const auto piece =
        static_cast<ULONG>(std::min<std::size_t>(std::numeric_limits<ULONG>::max(), count - done));
    const NTSTATUS status = ::BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(bytes.data() + done), piece,
                                              BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    if (!BCRYPT_SUCCESS(status)) {
      return {
          {},
          Error::Format("BCryptGenRandom random bytes: status {:#x}", static_cast<unsigned long>(status))};
    }
    done += piece;
  }
  return {bytes, {}};
}

}  // namespace mirelo::platform
