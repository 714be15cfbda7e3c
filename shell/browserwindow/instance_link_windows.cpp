#include <fmt/core.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <thread>

#include "mirelo/crypto/digest.h"
#include "mirelo/platform/file_lock.h"
#include "mirelo/platform/files.h"
#include "mirelo/platform/owner_only_windows.h"
#include "mirelo/platform/random.h"
#include "mirelo/platform/support_windows.h"
#include "shell/browserwindow/instance_link.h"
#include "shell/browserwindow/show_request.h"

namespace mireloui::shell::browserwindow {

namespace {

using mirelo::platform::Handle;

constexpr const char* kLockName = "\\window.lock";
constexpr const char* kKeyName = "\\window-link.key";
constexpr std::size_t kKeyBytes = 16;
constexpr std::size_t kLongestLine = 512;
// A later start that connected but says nothing is not waited for longer than this.
constexpr std::chrono::seconds kAskBound{2};
constexpr std::chrono::milliseconds kRetryPause{50};

bool IsKey(std::string_view text) {
  return text.size() == 2 * kKeyBytes && text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// The pipe of the program that holds the folder's lock, in the machine's one namespace of pipes: named
// by a random key made once for the folder and kept in it for the user alone, so another user cannot
// tell the name beforehand, and each user (and each test's folder) has a pipe of its own.
mirelo::Result<std::wstring> PipeName(const std::string& folder) {
  const std::string path = folder + kKeyName;
  const mirelo::Result<std::string> fresh = mirelo::platform::RandomBytes(kKeyBytes);
  if (fresh.error) return {{}, fresh.error};
  const mirelo::Result<bool> made =
      mirelo::platform::CreatePrivateFileIfMissing(path, mirelo::crypto::HexText(fresh.value));
  if (made.error) return {{}, made.error};
  const mirelo::Result<std::string> key =
      mirelo::platform::ReadWholeFile(path, {.followLinks = false, .ownerOnly = true, .maxBytes = 64});
  if (key.error) return {{}, key.error};
  if (!IsKey(key.value)) {
    return {{}, mirelo::Error::Format("{} holds no key of this program; remove it and start again", path)};
  }
  return {mirelo::platform::Utf16("\\\\.\\pipe\\mireloui-window-" + key.value), {}};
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

// Whether any program serves a pipe of this name: only "no such pipe" says none does.
bool PipeExists(const std::wstring& name) {
  return ::WaitNamedPipeW(name.c_str(), 1) != FALSE || ::GetLastError() != ERROR_FILE_NOT_FOUND;
}

// The pipe's one instance, open to the user alone and to this machine alone. It must be new: a pipe of
// that name that another program made first is not served. That one gives no pipe and no error. The
// first-instance flag tells it on Windows even when it comes just before; Wine ignores the flag, and
// there the look beforehand tells it.
mirelo::Result<HANDLE> NewPipe(const std::wstring& name) {
  if (PipeExists(name)) return {INVALID_HANDLE_VALUE, {}};
  mirelo::platform::OwnerOnlySecurity security(mirelo::platform::OwnerOnlySecurity::Kind::File);
  if (security.Attributes() == nullptr) return {INVALID_HANDLE_VALUE, security.Failure()};
  const HANDLE pipe = ::CreateNamedPipeW(
      name.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
      PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, kLongestLine,
      kLongestLine, 0, security.Attributes());
  if (pipe != INVALID_HANDLE_VALUE) return {pipe, {}};
  const DWORD failure = ::GetLastError();
  if (failure == ERROR_ACCESS_DENIED || failure == ERROR_PIPE_BUSY) return {INVALID_HANDLE_VALUE, {}};
  return {INVALID_HANDLE_VALUE,
          mirelo::Error::Format("cannot make the pipe by which a later start finds this one: {}",
                                mirelo::platform::SystemMessage(failure))};
}

// Whether the pipe's other end is a process of this user: asked before anything is sent, so that a
// pipe another user made under the name learns nothing.
mirelo::Error CheckServedByUser(HANDLE pipe) {
  ULONG server = 0;
  if (::GetNamedPipeServerProcessId(pipe, &server) == FALSE) {
    return mirelo::platform::SystemError("cannot tell", "who serves the running program's pipe");
  }
  const mirelo::Result<bool> ours = mirelo::platform::RunsAsUser(server);
  if (ours.error) return mirelo::Error::Wrap("the running program's pipe was not asked", ours.error);
  if (!ours.value) {
    return mirelo::Error::Format(
        "the running program's pipe is served by process {} of another user; it was not asked", server);
  }
  return {};
}

class WindowsInstanceLink final : public InstanceLink {
 public:
  // Without a pipe (another program made it first), `unreachable` says why later starts cannot ask.
  WindowsInstanceLink(mirelo::platform::FileLock lock, HANDLE pipe, HANDLE wake, mirelo::Error unreachable)
      : lock_(std::move(lock)), pipe_(pipe), wake_(wake), unreachable_(std::move(unreachable)) {}

  ~WindowsInstanceLink() override {
    ::SetEvent(wake_.Get());
    if (serving_.joinable()) serving_.join();
  }

  void Serve(std::function<mirelo::Error()> show) override {
    if (!pipe_.Valid()) {
      fmt::print(stderr, "mireloui: {}\n", unreachable_.Text());
      std::fflush(stderr);
      return;
    }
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
  mirelo::Error unreachable_;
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
  const mirelo::Result<std::wstring> name = PipeName(folder);
  if (name.error) return {nullptr, name.error};
  const mirelo::Result<HANDLE> pipe = NewPipe(name.value);
  if (pipe.error) return {nullptr, pipe.error};
  const HANDLE wake = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (wake == nullptr) {
    if (pipe.value != INVALID_HANDLE_VALUE) ::CloseHandle(pipe.value);
    return {nullptr, mirelo::Error::Format("cannot make an event: {}",
                                           mirelo::platform::SystemMessage(::GetLastError()))};
  }
  const mirelo::Error unreachable =
      pipe.value != INVALID_HANDLE_VALUE
          ? mirelo::Error{}
          : mirelo::Error::Format(
                "another program made the pipe by which later starts find this window "
                "first, so they cannot bring it forward (the pipe is named by {}; removing "
                "it gives the next start a new name)",
                folder + kKeyName);
  return {std::make_unique<WindowsInstanceLink>(std::move(lock.value), pipe.value, wake, unreachable), {}};
}

mirelo::Error InstanceLink::AskToShow(const std::string& folder, std::chrono::milliseconds within) {
  const auto deadline = std::chrono::steady_clock::now() + within;
  const mirelo::Result<std::wstring> name = PipeName(folder);
  if (name.error) return name.error;
  const mirelo::Result<HANDLE> pipe = Connect(name.value, deadline);
  if (pipe.error) return pipe.error;
  const Handle owned(pipe.value);
  if (const mirelo::Error foreign = CheckServedByUser(owned.Get())) return foreign;
  WriteAll(owned.Get(), kShowRequest);
  const std::string answer = ReadLine(owned.Get(), std::chrono::duration_cast<std::chrono::milliseconds>(
                                                       deadline - std::chrono::steady_clock::now()));
  return ShowAnswerError(answer);
}

}  // namespace mireloui::shell::browserwindow
