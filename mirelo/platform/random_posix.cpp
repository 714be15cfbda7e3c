/*
 * Fills a string with the kernel's randomness, calling getentropy as often as the size needs; the
 * first failure discards what was gathered.
 */
#include <unistd.h>

#include <algorithm>

#include "mirelo/platform/random.h"
#include "mirelo/platform/support_posix.h"

namespace mirelo::platform {
namespace {

// The most getentropy gives in one call.
constexpr std::size_t kMaxPerCall = 256;

}  // namespace

Result<std::string> RandomBytes(std::size_t count) {
  std::string bytes(count, '\0');
  for (std::size_t done = 0; done < count;) {
    // For a count of 600 the pieces are 256, 256 and 88.
    const std::size_t piece = std::min(kMaxPerCall, count - done);
    if (::getentropy(bytes.data() + done, piece) != 0) return {{}, SystemError("getentropy", "random bytes")};
    done += piece;
  }
  return {bytes, {}};
}

}  // namespace mirelo::platform
