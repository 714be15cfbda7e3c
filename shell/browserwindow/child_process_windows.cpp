#include <windows.h>

#include <string>

#include "mirelo/platform/support_windows.h"
#include "shell/browserwindow/child_process.h"

namespace mireloui::shell::browserwindow {

namespace {

using mirelo::platform::Handle;

// One argument as the C runtime's parser reads it back: quoted when it holds a space, a tab or a
// quote (or is empty), with the backslashes before a quote, and before the closing one, doubled.
std::wstring Quoted(const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) return argument;
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, L'\\');
  return quoted + L"\"";
}

std::wstring CommandLine(const std::string& program, const std::vector<std::string>& arguments) {
  std::wstring line = Quoted(mirelo::platform::Utf16(program));
  for (const std::string& argument : arguments) line += L" " + Quoted(mirelo::platform::Utf16(argument));
  return line;
}

BOOL CALLBACK CloseWindowOf(HWND window, LPARAM process) {
  DWORD owner = 0;
  ::GetWindowThreadProcessId(window, &owner);
  if (owner == static_cast<DWORD>(process)) ::PostMessageW(window, WM_CLOSE, 0, 0);
  return TRUE;
}

mirelo::Error StartError(const std::string& program) {
  return mirelo::Error::Format("cannot start {}: {}", program,
                               mirelo::platform::SystemMessage(::GetLastError()));
}

// The program runs in a job of its own that ends it, and whatever it started, when the last handle
// to the job closes: when this object goes, or this process ends however it ends.
class WindowsChildProcess final : public ChildProcess {
 public:
  WindowsChildProcess() : job_(::CreateJobObjectW(nullptr, nullptr)), process_(nullptr) {}

  ~WindowsChildProcess() override {
    if (process_.Valid()) End(std::chrono::seconds(5));
  }

  [[nodiscard]] mirelo::Error Launch(const std::string& program, const std::vector<std::string>& arguments) {
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!job_.Valid() ||
        !::SetInformationJobObject(job_.Get(), JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
      return StartError(program);
    }
    std::wstring commandLine = CommandLine(program, arguments);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    // Suspended until it is in the job, so nothing it starts escapes the job.
    if (!::CreateProcessW(mirelo::platform::Utf16(program).c_str(), commandLine.data(), nullptr, nullptr,
                          FALSE, CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT, nullptr, nullptr, &startup,
                          &started)) {
      return StartError(program);
    }
    const Handle thread(started.hThread);
    process_.Reset(started.hProcess);
    id_ = started.dwProcessId;
    if (!::AssignProcessToJobObject(job_.Get(), started.hProcess)) {
      const mirelo::Error failure = StartError(program);
      ::TerminateProcess(started.hProcess, 1);
      process_.Reset(nullptr);
      return failure;
    }
    ::ResumeThread(started.hThread);
    return {};
  }

  void WaitForEnd() override { ::WaitForSingleObject(process_.Get(), INFINITE); }

  bool WaitForEndWithin(std::chrono::milliseconds within) override {
    return ::WaitForSingleObject(process_.Get(), static_cast<DWORD>(within.count())) == WAIT_OBJECT_0;
  }

  // A browser is asked to end as a user closes it: its windows get WM_CLOSE.
  void End(std::chrono::milliseconds within) override {
    if (WaitForEndWithin(std::chrono::milliseconds(0))) return;
    ::EnumWindows(CloseWindowOf, static_cast<LPARAM>(id_));
    if (WaitForEndWithin(within)) return;
    ::TerminateJobObject(job_.Get(), 1);
    WaitForEnd();
  }

 private:
  Handle job_;
  Handle process_;
  DWORD id_ = 0;
};

}  // namespace

mirelo::Result<std::unique_ptr<ChildProcess>> ChildProcess::Start(const std::string& program,
                                                                  const std::vector<std::string>& arguments) {
  auto child = std::make_unique<WindowsChildProcess>();
  if (mirelo::Error failure = child->Launch(program, arguments)) return {nullptr, failure};
  return {std::move(child), {}};
}

}  // namespace mireloui::shell::browserwindow
