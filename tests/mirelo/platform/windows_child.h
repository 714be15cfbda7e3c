#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "mirelo/platform/support_windows.h"

namespace mirelo::testing {

// The variable that tells a test it runs as another test's child process, and what it is given.
inline constexpr wchar_t kChildVariable[] = L"MIRELO_WINDOWS_TEST_CHILD";

// What the parent handed the child test; none when this process is no child.
inline std::optional<std::string> ChildArgument() {
  const wchar_t* value = _wgetenv(kChildVariable);
  if (value == nullptr || *value == L'\0') return std::nullopt;
  return platform::Utf8(value);
}

// Runs this test program again, as a child running only `test`, with `argument` in its environment
// and last on its command line, and returns its exit code once it ended (none when it could not start).
inline std::optional<DWORD> RunChildTest(const std::string& test, const std::string& argument) {
  wchar_t self[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring commandLine = L"\"" + std::wstring(self) + L"\" --gtest_filter=" + platform::Utf16(test) +
                             L" \"" + platform::Utf16(argument) + L"\"";
  ::SetEnvironmentVariableW(kChildVariable, platform::Utf16(argument).c_str());
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  const bool started = ::CreateProcessW(self, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                        nullptr, &startup, &process) != FALSE;
  ::SetEnvironmentVariableW(kChildVariable, nullptr);
  if (!started) return std::nullopt;
  const platform::Handle child(process.hProcess);
  const platform::Handle thread(process.hThread);
  ::WaitForSingleObject(child.Get(), INFINITE);
  DWORD code = 0;
  ::GetExitCodeProcess(child.Get(), &code);
  return code;
}

}  // namespace mirelo::testing
