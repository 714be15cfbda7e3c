#include <windows.h>

#include <algorithm>
#include <thread>

#include "mirelo/crypto/digest.h"
#include "mirelo/platform/file_lock.h"
#include "mirelo/platform/owner_only_windows.h"
#include "mirelo/platform/support_windows.h"
#include "shell/browserwindow/instance_link.h"
#include "shell/browserwindow/show_request.h"

namespace mireloui::shell::browserwindow {

namespace {

using mirelo::platform::Handle;

constexpr const char* kLockName = "\\window.lock";
constexpr std::size_t kLongestLine = 512;
// A later start that connected but says nothing is not waited for longer than this.
constexpr std::chrono::seconds kAskBound{2};
constexpr std::chrono::milliseconds kRetryPause{50};

// The pipe of the program that holds the folder's lock: named after the folder, so each user (and
// each test's folder) has a pipe of its own.
std::wstring PipeName(const std::string& folder) {
  return mirelo::platform::Utf16("\\\\.\\pipe\\mireloui-window-" +
                                 mirelo::crypto::Sha256Hex(folder).substr(0, 32));
}

DWORD Milliseconds(std::chrono::steady_clock::duration left) {
  const auto count = std::chrono::ceil<std::chrono::milliseconds>(left).count();
  return static_cast<DWORD>(std::clamp<decltype(count)>(count, 0, INFINITE - 1));
}

// Reads or writes through an overlapped handle, waiting at most `bound`; what moved.
DWORD Transfer(HANDLE pipe, char* reading, const char* writing, DWORD size, std::chrono::milliseconds bound) {
  const Handle done(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  OVERLAPPED overlapped{};
  overlapped.hEvent = done.Get();
  const BOOL started = reading != nullptr ? ::ReadFile(pipe, reading, size, nullptr, &overlapped)
                                          : ::WriteFile(pipe, writing, size, nullptr, &overlapped);
  if (!started && ::GetLastError() != ERROR_IO_PENDING) return 0;
  if (::WaitForSingleObject(done.Get(), Milliseconds(bound)) != WAIT_OBJECT_0) ::CancelIo(pipe);
  DWORD moved = 0;
  return ::GetOverlappedResult(pipe, &overlapped, &moved, TRUE) ? moved : 0;
}

// One short line, or what came of it before the bound or the end.
std::string ReadLine(HANDLE pipe, std::chrono::milliseconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  std::string line;
  char c = 0;
  while (line.size() < kLongestLine && c != '\n' &&
         Transfer(pipe, &c, nullptr, 1,
                  std::chrono::duration_cast<std::chrono::milliseconds>(
                      deadline - std::chrono::steady_clock::now())) == 1) {
    line += c;
  }
  return line;
}

void WriteAll(HANDLE pipe, std::string_view text) {
  Transfer(pipe, nullptr, text.data(), static_cast<DWORD>(text.size()), kAskBound);
}

// The pipe's one instance, open to the user alone and to this machine alone. It must be new: a pipe of
// that name that another program made first is not served.
HANDLE NewPipe(const std::wstring& name) {
  mirelo::platform::OwnerOnlySecurity security(mirelo::platform::OwnerOnlySecurity::Kind::File);
  if (security.Attributes() == nullptr) return INVALID_HANDLE_VALUE;
  return ::CreateNamedPipeW(name.c_str(),
                            PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
                            PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1,
                            kLongestLine, kLongestLine, 0, security.Attributes());
}

class WindowsInstanceLink final : public InstanceLink {
 public:
  WindowsInstanceLink(mirelo::platform::FileLock lock, HANDLE pipe, HANDLE wake)
      : lock_(std::move(lock)), pipe_(pipe), wake_(wake) {}

  ~WindowsInstanceLink() override {
    ::SetEvent(wake_.Get());
    if (serving_.joinable()) serving_.join();
  }

  void Serve(std::function<mirelo::Error()> show) override {
    serving_ = std::thread([this, show = std::move(show)] { AnswerUntilWoken(show); });
  }

 private:
  void AnswerUntilWoken(const std::function<mirelo::Error()>& show) {
    const Handle connected(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    while (pipe_.Valid() && connected.Valid()) {
      OVERLAPPED overlapped{};
      overlapped.hEvent = connected.Get();
      ::ResetEvent(connected.Get());
      const bool waiting = ::ConnectNamedPipe(pipe_.Get(), &overlapped) == FALSE;
      const DWORD failure = ::GetLastError();
      if (waiting && failure == ERROR_IO_PENDING) {
        const HANDLE events[] = {connected.Get(), wake_.Get()};
        if (::WaitForMultipleObjects(2, events, FALSE, INFINITE) != WAIT_OBJECT_0) {
          ::CancelIo(pipe_.Get());
          return;
        }
      } else if (waiting && failure != ERROR_PIPE_CONNECTED) {
        return;
      }
      Answer(show);
      // Disconnecting drops what the client has not read yet: its close comes first (or the bound).
      char rest = 0;
      Transfer(pipe_.Get(), &rest, nullptr, 1, kAskBound);
      ::DisconnectNamedPipe(pipe_.Get());
    }
  }

  void Answer(const std::function<mirelo::Error()>& show) const {
    if (ReadLine(pipe_.Get(), kAskBound) != kShowRequest) return;
    const mirelo::Error failure = show();
    WriteAll(pipe_.Get(), ShowAnswer(failure));
  }

  mirelo::platform::FileLock lock_;
  Handle pipe_;
  Handle wake_;
  std::thread serving_;
};

// Opens the running program's pipe, trying again while it may still be making it or answering
// another start.
mirelo::Result<HANDLE> Connect(const std::wstring& name, std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    const HANDLE pipe = ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_OVERLAPPED, nullptr);
    if (pipe != INVALID_HANDLE_VALUE) return {pipe, {}};
    const DWORD failure = ::GetLastError();
    if (std::chrono::steady_clock::now() >= deadline) {
      return {INVALID_HANDLE_VALUE, mirelo::Error::Format("cannot reach the running program: {}",
                                                          mirelo::platform::SystemMessage(failure))};
    }
    std::this_thread::sleep_for(kRetryPause);
  }
}

}  // namespace

mirelo::Result<std::unique_ptr<InstanceLink>> InstanceLink::Claim(const std::string& folder) {
  mirelo::Result<mirelo::platform::FileLock> lock = mirelo::platform::FileLock::TryLock(folder + kLockName);
  if (lock.error) return {nullptr, lock.error};
  if (!lock.value.Held()) return {nullptr, {}};
  const std::wstring name = PipeName(folder);
  const HANDLE pipe = NewPipe(name);
  if (pipe == INVALID_HANDLE_VALUE) {
    return {nullptr, mirelo::Error::Format("cannot make the pipe by which a later start finds this one: {}",
                                           mirelo::platform::SystemMessage(::GetLastError()))};
  }
  const HANDLE wake = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (wake == nullptr) {
    ::CloseHandle(pipe);
    return {nullptr, mirelo::Error::Format("cannot make an event: {}",
                                           mirelo::platform::SystemMessage(::GetLastError()))};
  }
  return {std::make_unique<WindowsInstanceLink>(std::move(lock.value), pipe, wake), {}};
}

mirelo::Error InstanceLink::AskToShow(const std::string& folder, std::chrono::milliseconds within) {
  const auto deadline = std::chrono::steady_clock::now() + within;
  const mirelo::Result<HANDLE> pipe = Connect(PipeName(folder), deadline);
  if (pipe.error) return pipe.error;
  const Handle owned(pipe.value);
  WriteAll(owned.Get(), kShowRequest);
  const std::string answer = ReadLine(owned.Get(), std::chrono::duration_cast<std::chrono::milliseconds>(
                                                       deadline - std::chrono::steady_clock::now()));
  return ShowAnswerError(answer);
}

}  // namespace mireloui::shell::browserwindow
