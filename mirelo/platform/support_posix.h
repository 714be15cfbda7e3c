#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "mirelo/errors/error.h"

// What the POSIX files of this folder share.
namespace mirelo::platform {

// "operation path: reason" for a failed system call, from errno.
inline Error SystemError(std::string_view operation, const std::string& path, int code = errno) {
  return Error::Format("{} {}: {}", operation, path, std::strerror(code));
}

// A file descriptor closed with the object.
class Descriptor {
 public:
  explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
  ~Descriptor() {
    if (descriptor_ >= 0) ::close(descriptor_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  int Get() const { return descriptor_; }
  bool Valid() const { return descriptor_ >= 0; }
  // Closes now and says whether that worked (a write may only fail at the close).
  bool Close() { return ::close(std::exchange(descriptor_, -1)) == 0; }

 private:
  int descriptor_;
};

}  // namespace mirelo::platform
