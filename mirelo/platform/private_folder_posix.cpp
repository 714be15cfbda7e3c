#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <string>
#include <string_view>

#include "mirelo/platform/files.h"
#include "mirelo/platform/other_users_posix.h"
#include "mirelo/platform/support_posix.h"

namespace mirelo::platform {
namespace {

constexpr mode_t kOwnerOnlyFolder = 0700;
constexpr mode_t kOthersMayWrite = 0022;
// As many links as the system itself follows in one path before it gives up.
constexpr int kMaxLinks = 40;

Error CheckPrivateFolder(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return SystemError("stat", path);
  if (S_ISLNK(info.st_mode)) return Error::Format("{} is a symbolic link: refused", path);
  if (!S_ISDIR(info.st_mode)) return Error::Format("mkdir {}: not a directory", path);
  if (info.st_uid != ::geteuid()) return Error::Format("{} belongs to another user: refused", path);
  if ((info.st_mode & kOthersMayWrite) != 0) {
    return Error::Format(
        "{} may be written by other users (mode {:o}): refused; allow its owner only: chmod 700 {}", path,
        info.st_mode & 0777U, path);
  }
  return {};
}

// A folder above the private one is safe when nobody but the user and root can rename, remove or
// replace what is in it: it belongs to one of them, and others may not write it, unless it is sticky
// (as /tmp is), where each may only change their own entries.
Error CheckAbove(const std::string& above, const struct stat& info, const std::string& folder) {
  if (!S_ISDIR(info.st_mode)) return Error::Format("mkdir {}: {} is not a folder", folder, above);
  if (!IsUserOrRoot(info.st_uid)) {
    return Error::Format("{} is below {}, which belongs to another user (uid {}): refused", folder, above,
                         info.st_uid);
  }
  const unsigned mode = info.st_mode & 07777U;
  if ((mode & S_ISVTX) != 0) return {};
  if ((mode & S_IWOTH) != 0) {
    return Error::Format("{} is below {}, which every user may write (mode {:o}, not sticky): refused",
                         folder, above, mode);
  }
  if ((mode & S_IWGRP) == 0) return {};
  const Result<bool> shared = GroupHoldsAnotherUser(info.st_gid);
  if (shared.error) return Error::Wrap(fmt::format("{} is below {}", folder, above), shared.error);
  if (!shared.value) return {};
  return Error::Format(
      "{} is below {}, which its group (gid {}) may write, and the group holds other users (mode {:o}): "
      "refused",
      folder, above, info.st_gid, mode);
}

// The folder's path from the top of the file system down, walked the way the system resolves it: a
// link is followed where it stands, ".." goes up from where the walk has come to. Every folder on the
// way is checked before the walk goes into it, and a missing one is made for the user alone, so
// nothing is made where others could reach. The folder itself, the last name, is left to its own
// check.
class WalkDown {
 public:
  explicit WalkDown(std::string folder) : folder_(std::move(folder)) {}

  Error Run(const std::string& absolute) {
    Ahead(absolute);
    if (Error error = Enter("/")) return error;
    while (!ahead_.empty()) {
      const std::string name = ahead_.front();
      ahead_.pop_front();
      if (name == ".") continue;
      if (name == "..") {
        here_ = std::filesystem::path(here_).parent_path().string();
        continue;
      }
      if (Error error = Enter(here_ == "/" ? "/" + name : here_ + "/" + name)) return error;
    }
    return {};
  }

 private:
  // Puts the path's names before those still ahead; an absolute path starts again at the top.
  void Ahead(std::string_view path) {
    if (path.starts_with('/')) here_.assign(1, '/');
    std::deque<std::string> names;
    for (const auto& part : std::filesystem::path(path).relative_path()) {
      if (!part.empty()) names.push_back(part.string());
    }
    ahead_.insert(ahead_.begin(), names.begin(), names.end());
  }

  Error Enter(const std::string& next) {
    struct stat info {};
    if (Error error = StatOrMake(next, info)) return error;
    if (ahead_.empty() && next != "/") return {};
    if (S_ISLNK(info.st_mode)) return Follow(next, info);
    if (Error error = CheckAbove(next, info, folder_)) return error;
    here_ = next;
    return {};
  }

  static Error StatOrMake(const std::string& path, struct stat& info) {
    if (::lstat(path.c_str(), &info) == 0) return {};
    if (errno != ENOENT) return SystemError("stat", path);
    if (::mkdir(path.c_str(), kOwnerOnlyFolder) != 0 && errno != EEXIST) return SystemError("mkdir", path);
    if (::lstat(path.c_str(), &info) != 0) return SystemError("stat", path);
    return {};
  }

  // A link stands in a folder already checked, so only its owner can have made it say what it says.
  Error Follow(const std::string& link, const struct stat& info) {
    if (!IsUserOrRoot(info.st_uid)) {
      return Error::Format("{} is reached through {}, a symbolic link of another user (uid {}): refused",
                           folder_, link, info.st_uid);
    }
    if (++links_ > kMaxLinks) {
      return Error::Format("{}: more than {} symbolic links on the way: refused", folder_, kMaxLinks);
    }
    std::error_code failure;
    const std::filesystem::path target = std::filesystem::read_symlink(link, failure);
    if (failure) return Error::Format("readlink {}: {}", link, failure.message());
    Ahead(target.string());
    return {};
  }

  std::string folder_;
  std::string here_ = "/";
  std::deque<std::string> ahead_;
  int links_ = 0;
};

}  // namespace

Error MakePrivateFolder(const std::string& path) {
  // A slash at the end would have the system follow a link in the folder's own place.
  std::string folder = path;
  while (folder.size() > 1 && folder.ends_with('/')) folder.pop_back();
  std::error_code failure;
  const std::filesystem::path absolute = std::filesystem::absolute(folder, failure);
  if (failure) return Error::Format("abs {}: {}", folder, failure.message());
  if (Error error = WalkDown(folder).Run(absolute.string())) return error;
  return CheckPrivateFolder(folder);
}

}  // namespace mirelo::platform
