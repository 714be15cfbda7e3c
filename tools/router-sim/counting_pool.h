#pragma once
// The server's task queue: a fixed pool of workers (SIGPIPE blocked in each) that also counts the
// connections httplib hands to it: one task per accepted TCP connection, so the count is exact.

#include <httplib.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "tools/router-sim/request_log.h"

namespace router_sim {

class CountingPool : public httplib::TaskQueue {
 public:
  CountingPool(size_t threads, RequestLog& log);
  ~CountingPool() override;
  void enqueue(std::function<void()> fn) override;
  void shutdown() override;

 private:
  void Work();

  RequestLog& log_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace router_sim
