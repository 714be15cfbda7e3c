#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <utility>

#include "mirelo/errors/error.h"

// What the Windows files of this folder share. The library speaks UTF-8; Windows' own calls take
// UTF-16, so every path and text crosses here.
namespace mirelo::platform {

// UTF-8 text as UTF-16; bytes that are no UTF-8 become U+FFFD.
std::wstring Utf16(std::string_view text);
// UTF-16 text as UTF-8; unpaired surrogates become U+FFFD.
std::string Utf8(std::wstring_view text);

// The system's text for an error code, without the trailing line break.
std::string SystemMessage(DWORD code);

// "operation path: reason" for a failed system call, from GetLastError.
inline Error SystemError(std::string_view operation, const std::string& path, DWORD code = ::GetLastError()) {
  return Error::Format("{} {}: {}", operation, path, SystemMessage(code));
}

// A handle closed with the object.
class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() {
    if (Valid()) ::CloseHandle(handle_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  HANDLE Get() const { return handle_; }
  bool Valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
  // Closes the handle held, if any, and holds this one.
  void Reset(HANDLE handle) {
    if (Valid()) ::CloseHandle(handle_);
    handle_ = handle;
  }
  // Closes now and says whether that worked.
  bool Close() { return ::CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE)) != FALSE; }

 private:
  HANDLE handle_;
};

// Memory the system handed out with LocalAlloc, freed with the object.
template <typename T>
class LocalMemory {
 public:
  LocalMemory() = default;
  ~LocalMemory() {
    if (memory_ != nullptr) ::LocalFree(memory_);
  }
  LocalMemory(const LocalMemory&) = delete;
  LocalMemory& operator=(const LocalMemory&) = delete;

  T* Get() const { return memory_; }
  T** Out() { return &memory_; }

 private:
  T* memory_ = nullptr;
};

}  // namespace mirelo::platform
