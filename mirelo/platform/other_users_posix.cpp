#include "mirelo/platform/other_users_posix.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

namespace mirelo::platform {
namespace {

// The reentrant look-ups want a buffer for the entry's texts; it grows until the entry fits.
constexpr std::size_t kFirstBufferBytes = 1024;
constexpr std::size_t kMaxBufferBytes = 1 << 20;

// Runs the look-up with a buffer that grows while the system reports it too small. The look-up's
// code: 0 with the entry or without it (none in the database), or the system's error.
template <typename LookUp>
int WithGrowingBuffer(std::vector<char>& buffer, const LookUp& lookUp) {
  buffer.resize(kFirstBufferBytes);
  for (;;) {
    const int code = lookUp(buffer.data(), buffer.size());
    if (code != ERANGE || buffer.size() >= kMaxBufferBytes) return code;
    buffer.resize(buffer.size() * 2);
  }
}

Error DatabaseError(const char* database, int code) {
  return Error::Format("cannot read the {} database: {}", database, std::strerror(code));
}

// Whether the name the group lists is a user other than the user or root.
Result<bool> IsAnotherUsersName(const char* name) {
  passwd entry{};
  passwd* found = nullptr;
  std::vector<char> buffer;
  const int code = WithGrowingBuffer(
      buffer, [&](char* text, std::size_t size) { return ::getpwnam_r(name, &entry, text, size, &found); });
  if (code != 0) return {false, DatabaseError("user", code)};
  return {found == nullptr || !IsUserOrRoot(found->pw_uid), {}};
}

Result<bool> ListsAnotherMember(gid_t group) {
  struct group entry {};
  struct group* found = nullptr;
  std::vector<char> buffer;
  const int code = WithGrowingBuffer(
      buffer, [&](char* text, std::size_t size) { return ::getgrgid_r(group, &entry, text, size, &found); });
  if (code != 0) return {false, DatabaseError("group", code)};
  if (found == nullptr) return {false, {}};
  for (char** member = found->gr_mem; *member != nullptr; ++member) {
    Result<bool> another = IsAnotherUsersName(*member);
    if (another.error || another.value) return another;
  }
  return {false, {}};
}

// Walks the whole user database: only that tells whose primary group a group is.
Result<bool> IsAnotherUsersPrimaryGroup(gid_t group) {
  // The system keeps one reading position in the user database for the whole process.
  static std::mutex walking;
  const std::scoped_lock lock(walking);
  ::setpwent();
  Result<bool> answer{false, {}};
  std::vector<char> buffer;
  for (;;) {
    passwd entry{};
    passwd* found = nullptr;
    const int code = WithGrowingBuffer(
        buffer, [&](char* text, std::size_t size) { return ::getpwent_r(&entry, text, size, &found); });
    if (code == ENOENT || (code == 0 && found == nullptr)) break;
    if (code != 0) {
      answer.error = DatabaseError("user", code);
      break;
    }
    if (found->pw_gid == group && !IsUserOrRoot(found->pw_uid)) {
      answer.value = true;
      break;
    }
  }
  ::endpwent();
  return answer;
}

}  // namespace

bool IsUserOrRoot(uid_t owner) {
  return owner == ::geteuid() || owner == 0;
}

Result<bool> GroupHoldsAnotherUser(gid_t group) {
  Result<bool> listed = ListsAnotherMember(group);
  if (listed.error || listed.value) return listed;
  return IsAnotherUsersPrimaryGroup(group);
}

}  // namespace mirelo::platform
