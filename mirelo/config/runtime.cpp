/*
 * Decides a firmware capability by parsing two release texts and comparing the results.
 */
#include "mirelo/config/runtime.h"

#include "mirelo/mirelorestapimodels/firmware_release.h"

namespace mirelo::config {

std::optional<bool> TakesAwgSecondGeneration(const Runtime& runtime) {
  const auto release = mirelorestapimodels::ReadFirmwareRelease(runtime.RouterInfo.Version.Release);
  if (!release) return std::nullopt;
  // The minimum is dereferenced unchecked, so that constant must stay parseable; an equal release
  // gives true.
  return *release >= *mirelorestapimodels::ReadFirmwareRelease(kAwgSecondGenerationFirmware);
}

}  // namespace mirelo::config
