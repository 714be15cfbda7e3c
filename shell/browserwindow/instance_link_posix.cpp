/*
 * Keeps one program running per folder and carries a later start's request to it. Claim takes the
 * lock file first and only then makes the socket, so whoever holds the lock owns the socket path.
 * Serve starts a thread that polls the socket and a wake-up pipe, and answers one connection at a
 * time; the destructor writes to the pipe to stop it. On the other side, AskToShow connects, sends
 * one request line and turns the reply line into an error or success.
 */
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

#include "mirelo/platform/file_lock.h"
#include "shell/browserwindow/instance_link.h"
#include "shell/browserwindow/show_request.h"

namespace mireloui::shell::browserwindow {

namespace {

constexpr const char* kLockName = "/window.lock";
constexpr const char* kSocketName = "/window.sock";
// A later start that connected but says nothing is not waited for longer than this.
constexpr std::chrono::seconds kAskBound{2};
constexpr std::chrono::milliseconds kRetryPause{50};

mirelo::Error SocketError(const char* what, const std::string& path) {
  return mirelo::Error::Format("{} {}: {}", what, path, std::strerror(errno));
}

mirelo::Result<sockaddr_un> SocketAddress(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The terminating zero must fit too: with the 108 bytes Linux gives sun_path, a path of 107
  // bytes is accepted and one of 108 is refused.
  if (path.size() >= sizeof(address.sun_path)) {
    return {{}, mirelo::Error::Format("the path {} is too long for a local socket", path)};
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return {address, {}};
}

// Splits the bound into seconds and microseconds: 2500 ms becomes 2 s and 500000 us. A bound of
// zero would mean waiting without limit, so callers pass at least 1 ms.
void SetReceiveBound(int socket, std::chrono::milliseconds bound) {
  const timeval limit{.tv_sec = static_cast<time_t>(bound.count() / 1000),
                      .tv_usec = static_cast<suseconds_t>(bound.count() % 1000 * 1000)};
  ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
}

// One short line, or what came of it before the bound or the end.
std::string ReadLine(int socket) {
  std::string line;
  char c = 0;
  // Reading stops at the end of the stream, an error or the receive bound, and the size limit
  // stops a peer that never sends a newline. The newline stays in the result, so comparisons must
  // include it.
  while (line.size() < 512 && ::read(socket, &c, 1) == 1) {
    line += c;
    if (c == '\n') break;
  }
  return line;
}

// A send may take only part of the text, so the rest is sent again. MSG_NOSIGNAL turns a vanished
// peer into an error instead of SIGPIPE; the text left over is then dropped.
void WriteAll(int socket, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::send(socket, text.data(), text.size(), MSG_NOSIGNAL);
    if (written <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

// Compares the user id the kernel recorded for the peer with our effective one; if it cannot be
// read, the peer counts as a stranger.
bool FromThisUser(int socket) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return ::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::geteuid();
}

class PosixInstanceLink final : public InstanceLink {
 public:
  PosixInstanceLink(mirelo::platform::FileLock lock, std::string socketPath, int listening, int wakeRead,
                    int wakeWrite)
      : lock_(std::move(lock)),
        socketPath_(std::move(socketPath)),
        listening_(listening),
        wakeRead_(wakeRead),
        wakeWrite_(wakeWrite) {}

  // The byte ends the poll, but a show call in progress is finished before the join returns. The
  // lock member is destroyed after this body, so the socket file is removed while the lock is
  // still held and cannot be one that a later start has just made.
  ~PosixInstanceLink() override {
    const char wake = 'x';
    while (::write(wakeWrite_, &wake, 1) < 0 && errno == EINTR) {
    }
    // Without a call to Serve there is no thread to join.
    if (serving_.joinable()) serving_.join();
    ::unlink(socketPath_.c_str());
    for (const int descriptor : {listening_, wakeRead_, wakeWrite_}) ::close(descriptor);
  }

  void Serve(std::function<mirelo::Error()> show) override {
    serving_ = std::thread([this, show = std::move(show)] { AnswerUntilWoken(show); });
  }

 private:
  void AnswerUntilWoken(const std::function<mirelo::Error()>& show) const {
    for (;;) {
      pollfd waits[] = {{.fd = listening_, .events = POLLIN, .revents = 0},
                        {.fd = wakeRead_, .events = POLLIN, .revents = 0}};
      // An interrupted poll leaves both revents at zero, so the loop simply polls again.
      if (::poll(waits, 2, -1) < 0 && errno != EINTR) return;
      // Checked before the socket, so a stop goes ahead of connections still waiting.
      if (waits[1].revents != 0) return;
      if (waits[0].revents == 0) continue;
      const int peer = ::accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC);
      if (peer < 0) continue;
      Answer(peer, show);
      ::close(peer);
    }
  }

  static void Answer(int peer, const std::function<mirelo::Error()>& show) {
    SetReceiveBound(peer, kAskBound);
    // A stranger or an unknown request gets no answer: the connection is just closed, and the
    // other side reads an empty line.
    if (!FromThisUser(peer) || ReadLine(peer) != kShowRequest) return;
    const mirelo::Error failure = show();
    WriteAll(peer, ShowAnswer(failure));
  }

  mirelo::platform::FileLock lock_;
  std::string socketPath_;
  int listening_;
  int wakeRead_;
  int wakeWrite_;
  std::thread serving_;
};

mirelo::Result<int> Listen(const std::string& path) {
  const mirelo::Result<sockaddr_un> address = SocketAddress(path);
  if (address.error) return {-1, address.error};
  const int listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listening < 0) return {-1, SocketError("cannot make the socket", path)};
  ::unlink(path.c_str());  // left by a run that was killed; the lock says none runs now
  // The mask leaves the socket file open to its owner alone. It applies to the whole process, so
  // it is put back right after the bind.
  const mode_t oldMask = ::umask(0077);
  const bool bound =
      ::bind(listening, reinterpret_cast<const sockaddr*>(&address.value), sizeof address.value) == 0;
  ::umask(oldMask);
  if (!bound || ::listen(listening, 8) != 0) {
    // Built before the close, which could overwrite errno.
    const mirelo::Error failure = SocketError("cannot listen on", path);
    ::close(listening);
    return {-1, failure};
  }
  return {listening, {}};
}

// Connects to the socket, trying again while its owner may still be making it.
mirelo::Result<int> Connect(const std::string& path, std::chrono::steady_clock::time_point deadline) {
  const mirelo::Result<sockaddr_un> address = SocketAddress(path);
  if (address.error) return {-1, address.error};
  for (;;) {
    // Each try uses a new socket, since one whose connect failed cannot be relied on for another.
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0) return {-1, SocketError("cannot make a socket for", path)};
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&address.value), sizeof address.value) == 0) {
      return {socket, {}};
    }
    const mirelo::Error failure = SocketError("cannot reach the running program at", path);
    ::close(socket);
    // Checked after the try, so even a deadline already past allows one attempt.
    if (std::chrono::steady_clock::now() >= deadline) return {-1, failure};
    std::this_thread::sleep_for(kRetryPause);
  }
}

}  // namespace

mirelo::Result<std::unique_ptr<InstanceLink>> InstanceLink::Claim(const std::string& folder) {
  mirelo::Result<mirelo::platform::FileLock> lock = mirelo::platform::FileLock::TryLock(folder + kLockName);
  if (lock.error) return {nullptr, lock.error};
  // No lock and no error tells the caller to use AskToShow instead.
  if (!lock.value.Held()) return {nullptr, {}};
  const std::string socketPath = folder + kSocketName;
  // From here on later starts can connect; they wait in the socket's queue until Serve runs.
  const mirelo::Result<int> listening = Listen(socketPath);
  if (listening.error) return {nullptr, listening.error};
  int wake[2] = {-1, -1};
  if (::pipe2(wake, O_CLOEXEC) != 0) {
    ::close(listening.value);
    return {nullptr, SocketError("cannot make a wake-up pipe beside", socketPath)};
  }
  return {std::make_unique<PosixInstanceLink>(std::move(lock.value), socketPath, listening.value, wake[0],
                                              wake[1]),
          {}};
}

mirelo::Error InstanceLink::AskToShow(const std::string& folder, std::chrono::milliseconds within) {
  const auto deadline = std::chrono::steady_clock::now() + within;
  const std::string path = folder + kSocketName;
  const mirelo::Result<int> socket = Connect(path, deadline);
  if (socket.error) return socket.error;
  // Connecting and waiting share one deadline: of 10 s, a connect that took 3 s leaves 7 s for the
  // answer. The minimum of 1 ms keeps a used-up deadline from becoming an unlimited wait.
  SetReceiveBound(socket.value, std::max(std::chrono::duration_cast<std::chrono::milliseconds>(
                                             deadline - std::chrono::steady_clock::now()),
                                         std::chrono::milliseconds(1)));
  WriteAll(socket.value, kShowRequest);
  const std::string answer = ReadLine(socket.value);
  ::close(socket.value);
  return ShowAnswerError(answer);
}

}  // namespace mireloui::shell::browserwindow
