#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace httplib {
struct Response;
}

namespace mireloui::shell::devserver {

// How often a stream looks at its listener.
struct StreamTiming {
  // A listener that went away is noticed within this, and gives its place back.
  std::chrono::milliseconds check{2000};
  // A comment line after this long without a message tells a listener the stream is alive.
  std::chrono::milliseconds keepAlive{15000};
};

// The web mode's progress events for the page, as server-sent events: every listener receives the
// events published while it listens, in order. A slow listener keeps at most kBacklog events; older
// ones are dropped rather than holding the operation back.
class EventStream {
 public:
  // From any thread; never waits for a listener.
  void Publish(const std::string& eventJson);
  // Makes the response a stream of "data: <event>" messages that lasts until the listener goes away
  // or Close(); `whenEnded` is called once it has ended (or could not start).
  void Serve(httplib::Response& response, StreamTiming timing = {}, std::function<void()> whenEnded = {});
  // Ends every stream, now and later: the server is stopping.
  void Close();
  // Blocks until no listener has held a stream for `unheld` in a row (counted from the first moment
  // none did, the stream's making included): true; or until Close(): false.
  bool WaitUntilUnheldFor(std::chrono::milliseconds unheld);

 private:
  using Clock = std::chrono::steady_clock;
  static constexpr std::size_t kBacklog = 1000;
  struct Listener {
    std::deque<std::string> pending;
    Clock::time_point lastSent = Clock::now();
  };
  // The next message for the listener, waiting at most `timing.check`: an empty text when there is
  // nothing to send yet, nothing once the stream is closed and drained.
  std::optional<std::string> Next(Listener& listener, const StreamTiming& timing);
  void Remove(const std::shared_ptr<Listener>& listener);

  std::mutex mutex_;
  std::condition_variable published_;
  std::condition_variable listenersChanged_;
  std::list<std::shared_ptr<Listener>> listeners_;
  Clock::time_point unheldSince_ = Clock::now();
  bool closed_ = false;
};

}  // namespace mireloui::shell::devserver
