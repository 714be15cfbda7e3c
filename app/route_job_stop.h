#pragma once

#include <mutex>
#include <optional>
#include <stop_token>

namespace mireloui {

// The page's stop button for one router: stops the route operation that runs on it now. Stopping
// when none runs, or twice, does nothing. The operation also stops when the program's own stop fires.
class RouteJobStop {
 public:
  // Held by the running operation for as long as it runs.
  class Running {
   public:
    Running(RouteJobStop& owner, std::stop_token token) : owner_(owner), token_(std::move(token)) {}
    ~Running() { owner_.End(); }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;
    const std::stop_token& Token() const { return token_; }

   private:
    RouteJobStop& owner_;
    std::stop_token token_;
  };

  // Called in the router's turn, so one operation runs at a time. The button reaches route
  // operations only; every operation stops with the program.
  [[nodiscard]] Running Begin(const std::stop_token& programStop, bool routeOperation) {
    const std::lock_guard lock(mutex_);
    current_ = std::stop_source();
    link_.emplace(programStop, Requester{current_});
    running_ = routeOperation;
    return Running(*this, current_.get_token());
  }

  // True when an operation was running and was asked to stop.
  bool Stop() {
    const std::lock_guard lock(mutex_);
    if (!running_) return false;
    current_.request_stop();
    return true;
  }

 private:
  struct Requester {
    std::stop_source source;
    void operator()() { source.request_stop(); }
  };

  void End() {
    const std::lock_guard lock(mutex_);
    running_ = false;
    link_.reset();
  }

  std::mutex mutex_;
  std::stop_source current_;
  std::optional<std::stop_callback<Requester>> link_;
  bool running_ = false;
};

}  // namespace mireloui
