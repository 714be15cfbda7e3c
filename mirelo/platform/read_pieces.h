#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "mirelo/errors/error.h"
#include "mirelo/platform/files.h"

namespace mirelo::platform {

// Reads one piece of an opened file into the buffer: the bytes read (0 at the end), or an error.
using ReadPiece = std::function<Result<std::size_t>(char* buffer, std::size_t size)>;

// The rest of an opened file, read piece by piece by the system's call, with the rules' stop
// requests and size bound.
[[nodiscard]] Result<std::string> ReadPieces(const ReadPiece& read, const std::string& path,
                                             const ReadRules& rules);

}  // namespace mirelo::platform
