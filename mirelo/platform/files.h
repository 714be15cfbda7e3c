#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

#include "mirelo/errors/error.h"

// The few operating-system facilities the library needs, kept in one place so that another platform
// only has to provide this file's counterpart.
namespace mirelo::platform {

// The user's home directory.
Result<std::string> HomeDirectory();

// Creates the directory and any missing parents with the given permissions.
Error MakeDirectories(const std::string& path, mode_t mode);

// Whole-file reading; the error names the path.
Result<std::string> ReadWholeFile(const std::string& path);

// Creates the file with the content only when it does not exist yet. Result true when it was created.
Result<bool> CreateFileIfMissing(const std::string& path, std::string_view content, mode_t mode);

// Replaces the file's content in one step (a temporary file renamed over it), with the given permissions.
Error WriteFileAtomically(const std::string& path, std::string_view content, mode_t mode);

// An absolute path with "." and ".." resolved lexically; an empty path is the current directory.
Result<std::string> AbsolutePath(const std::string& path);

}  // namespace mirelo::platform
