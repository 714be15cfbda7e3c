#pragma once

#include <condition_variable>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <string>

namespace httplib {
struct Response;
}

namespace mireloui::shell::devserver {

// The web mode's progress events for the page, as server-sent events: every listener receives the
// events published while it listens, in order. A slow listener keeps at most kBacklog events; older
// ones are dropped rather than holding the operation back.
class EventStream {
 public:
  // From any thread; never waits for a listener.
  void Publish(const std::string& eventJson);
  // Makes the response a stream of "data: <event>" messages that lasts until the listener goes away
  // or Close().
  void Serve(httplib::Response& response);
  // Ends every stream, now and later: the server is stopping.
  void Close();

 private:
  static constexpr std::size_t kBacklog = 1000;
  struct Listener {
    std::deque<std::string> pending;
  };
  // The next message for the listener, waiting for one; empty once the stream is closed and drained.
  std::string Next(const std::shared_ptr<Listener>& listener);
  void Remove(const std::shared_ptr<Listener>& listener);

  std::mutex mutex_;
  std::condition_variable published_;
  std::list<std::shared_ptr<Listener>> listeners_;
  bool closed_ = false;
};

}  // namespace mireloui::shell::devserver
