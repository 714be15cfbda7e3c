#include "shell/devserver/event_stream.h"

#include <httplib.h>

namespace mireloui::shell::devserver {
namespace {

constexpr const char* kKeepAliveMessage = ": keep-alive\n\n";

}  // namespace

void EventStream::Publish(const std::string& eventJson) {
  {
    const std::lock_guard lock(mutex_);
    for (const std::shared_ptr<Listener>& listener : listeners_) {
      if (listener->pending.size() == kBacklog) listener->pending.pop_front();
      listener->pending.push_back(eventJson);
    }
  }
  published_.notify_all();
}

void EventStream::Serve(httplib::Response& response, StreamTiming timing, std::function<void()> whenEnded) {
  auto listener = std::make_shared<Listener>();
  {
    const std::lock_guard lock(mutex_);
    if (closed_) {
      response.status = 503;
      if (whenEnded) whenEnded();
      return;
    }
    listeners_.push_back(listener);
  }
  listenersChanged_.notify_all();
  response.set_header("Cache-Control", "no-store");
  response.set_chunked_content_provider(
      "text/event-stream",
      [this, listener, timing](std::size_t, httplib::DataSink& sink) {
        const std::optional<std::string> message = Next(*listener, timing);
        if (!message) {
          sink.done();
          return false;
        }
        // Nothing to send: a listener that went away gives its place back now, not at the next write.
        if (message->empty()) return sink.is_writable();
        return sink.write(message->data(), message->size());
      },
      [this, listener, whenEnded = std::move(whenEnded)](bool) {
        Remove(listener);
        if (whenEnded) whenEnded();
      });
}

std::optional<std::string> EventStream::Next(Listener& listener, const StreamTiming& timing) {
  std::unique_lock lock(mutex_);
  published_.wait_for(lock, timing.check, [&] { return closed_ || !listener.pending.empty(); });
  // What was published before the close still goes out.
  if (listener.pending.empty()) {
    if (closed_) return std::nullopt;
    // With the default timing, 14 s of silence gives an empty text and 16 s gives the keep-alive
    // line, which restarts the count as an event does.
    if (Clock::now() - listener.lastSent < timing.keepAlive) return std::string();
    listener.lastSent = Clock::now();
    return kKeepAliveMessage;
  }
  std::string message = "data: " + listener.pending.front() + "\n\n";
  listener.pending.pop_front();
  listener.lastSent = Clock::now();
  return message;
}

void EventStream::Remove(const std::shared_ptr<Listener>& listener) {
  {
    const std::lock_guard lock(mutex_);
    listeners_.remove(listener);
    // The unheld time starts when the last listener leaves; one leaving while others stay does not
    // touch it.
    if (listeners_.empty()) unheldSince_ = Clock::now();
  }
  listenersChanged_.notify_all();
}

bool EventStream::WaitUntilUnheldFor(std::chrono::milliseconds unheld) {
  std::unique_lock lock(mutex_);
  while (!closed_) {
    if (!listeners_.empty()) {
      listenersChanged_.wait(lock);
    } else if (Clock::now() - unheldSince_ >= unheld) {
      return true;
    } else {
      // A listener that comes or goes wakes this early, so the loop judges the list and the time
      // afresh instead of trusting the wake-up.
      listenersChanged_.wait_until(lock, unheldSince_ + unheld);
    }
  }
  return false;
}

void EventStream::Close() {
  {
    const std::lock_guard lock(mutex_);
    closed_ = true;
  }
  published_.notify_all();
  listenersChanged_.notify_all();
}

}  // namespace mireloui::shell::devserver
