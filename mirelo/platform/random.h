#pragma once

#include <cstddef>
#include <string>

#include "mirelo/errors/error.h"

namespace mirelo::platform {

// Bytes from the operating system's cryptographic random source, fit for keys.
[[nodiscard]] Result<std::string> RandomBytes(std::size_t count);

}  // namespace mirelo::platform
