/*
 * Converts text between UTF-8 and UTF-16 and turns system error codes into UTF-8 messages. Each
 * conversion calls the system twice, first for the length and then to fill a string of exactly
 * that size. SystemMessage passes the text it gets from the system through Utf8.
 */
#include "mirelo/platform/support_windows.h"

#include <limits>

namespace mirelo::platform {

std::wstring Utf16(std::string_view text) {
  // The system call takes an int length and fails on zero, so empty text and text too long for an
  // int both give an empty string.
  if (text.empty() || text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return {};
  const int size = static_cast<int>(text.size());
  const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
  return wide;
}

std::string Utf8(std::wstring_view text) {
  if (text.empty() || text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return {};
  const int size = static_cast<int>(text.size());
  const int length = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, narrow.data(), length, nullptr, nullptr);
  return narrow;
}

std::string SystemMessage(DWORD code) {
  // English like the rest of the library's texts, else the system's language.
  LocalMemory<wchar_t> text;
  DWORD length = 0;
  for (const DWORD language : {DWORD{MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)}, DWORD{0}}) {
    // With ALLOCATE_BUFFER the system stores the address of its own buffer through this argument,
    // hence the cast; LocalMemory frees it.
    length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        code, language, reinterpret_cast<wchar_t*>(text.Out()), 0, nullptr);
    if (length != 0) break;
  }
  if (length == 0) return "error " + std::to_string(code);
  std::string message = Utf8({text.Get(), length});
  // "Access is denied.\r\n" becomes "Access is denied", ready to end a longer error text.
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.')) {
    message.pop_back();
  }
  return message;
}

}  // namespace mirelo::platform
