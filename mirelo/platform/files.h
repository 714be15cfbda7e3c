#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "mirelo/errors/error.h"

// Files and folders as the operating system keeps them: reading with the checks a caller asks for,
// and the program's private files (created for the user alone, replaced in one step). Every error
// names the path. One implementation per operating system (files_posix.cpp, ...); the rules promised
// here hold on all of them.
namespace mirelo::platform {

// What reading a file checks before it reads. Whatever the rules, only a regular file is read: a
// folder, a pipe or a device is refused without waiting for a writer.
struct ReadRules {
  // False: a symbolic link in the last place of the path is refused rather than followed.
  bool followLinks = true;
  // True: the file must belong to the user running the program, and nobody else may use it.
  bool ownerOnly = false;
  // A larger file is refused; 0 reads any size.
  std::size_t maxBytes = 0;
  // Asked between pieces of a long read; an error it returns ends the reading with that error.
  std::function<Error()> checkStop;
};

// The whole file, read by the rules.
[[nodiscard]] Result<std::string> ReadWholeFile(const std::string& path, const ReadRules& rules = {});

// Makes the folder, and any missing parents, for the user alone, then checks the folder itself: it
// must be a real folder (not a symbolic link), belong to the user, and be closed to writing by anyone
// else. An existing folder is checked the same way. Where folders carry an owner and modes (POSIX),
// the folders above it are checked too, from the top down, the way the system resolves the path
// (symbolic links followed where they stand), before anything is made in them: each must belong to
// the user or root and be closed to writing by other users, unless it is sticky (as /tmp is); a group
// that may write it must hold no other user; a link on the way must belong to the user or root. The
// error names the folder that failed. On Windows the folder's own access list is what counts.
[[nodiscard]] Error MakePrivateFolder(const std::string& path);

// Creates a file for the user alone with the content, only when nothing is at the path yet (not even
// a symbolic link). The file appears whole or not at all, so a reader never sees it half written.
// Result true when this call created it.
[[nodiscard]] Result<bool> CreatePrivateFileIfMissing(const std::string& path, std::string_view content);

// Replaces whatever is at the path (a symbolic link itself, never its target) with a file for the
// user alone holding the content, in one step: a crash leaves the old file or the new one.
[[nodiscard]] Error ReplacePrivateFile(const std::string& path, std::string_view content);

// Whether a file is at the path (links followed), looked at without opening it: an error naming the
// path when nothing is there, when a folder is, or when the system cannot tell. For the checks of a
// command line; the reading that follows makes its own (and refuses a pipe or a device).
[[nodiscard]] Error CheckIsFile(const std::string& path);

// An absolute path with "." and ".." resolved lexically; an empty path is the current directory.
[[nodiscard]] Result<std::string> AbsolutePath(const std::string& path);

}  // namespace mirelo::platform
