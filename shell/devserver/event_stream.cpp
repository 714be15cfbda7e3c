#include "shell/devserver/event_stream.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>

namespace mireloui::shell::devserver {
namespace {

// A comment line now and then tells a listener the stream is alive, and finds listeners that left.
constexpr std::chrono::seconds kKeepAlive{15};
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

void EventStream::Serve(httplib::Response& response) {
  auto listener = std::make_shared<Listener>();
  {
    const std::lock_guard lock(mutex_);
    if (closed_) {
      response.status = 503;
      return;
    }
    listeners_.push_back(listener);
  }
  response.set_header("Cache-Control", "no-store");
  response.set_chunked_content_provider(
      "text/event-stream",
      [this, listener](std::size_t, httplib::DataSink& sink) {
        const std::string message = Next(listener);
        if (message.empty()) {
          sink.done();
          return false;
        }
        return sink.write(message.data(), message.size());
      },
      [this, listener](bool) { Remove(listener); });
}

std::string EventStream::Next(const std::shared_ptr<Listener>& listener) {
  std::unique_lock lock(mutex_);
  published_.wait_for(lock, kKeepAlive, [&] { return closed_ || !listener->pending.empty(); });
  // What was published before the close still goes out.
  if (listener->pending.empty()) return closed_ ? std::string() : kKeepAliveMessage;
  std::string message = "data: " + listener->pending.front() + "\n\n";
  listener->pending.pop_front();
  return message;
}

void EventStream::Remove(const std::shared_ptr<Listener>& listener) {
  const std::lock_guard lock(mutex_);
  listeners_.remove(listener);
}

void EventStream::Close() {
  {
    const std::lock_guard lock(mutex_);
    closed_ = true;
  }
  published_.notify_all();
}

}  // namespace mireloui::shell::devserver
