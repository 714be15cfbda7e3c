/*
 * Runs queued jobs on a fixed set of threads, first in, first out, and counts each job as a
 * connection when it is queued.
 */
#include "tools/router-sim/counting_pool.h"

#include "tools/router-sim/socket_tools.h"

namespace router_sim {

CountingPool::CountingPool(size_t threads, RequestLog& log) : log_(log) {
  for (size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { Work(); });
}

CountingPool::~CountingPool() {
  shutdown();
}

void CountingPool::enqueue(std::function<void()> fn) {
  log_.CountConnection();
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(fn));
  }
  wake_.notify_one();
}

void CountingPool::shutdown() {
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex, so a worker that is just about to wait cannot miss it.
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& thread : threads_) {
    // The destructor calls shutdown again after an earlier call; joinable makes that second pass
    // skip the threads already joined.
    if (thread.joinable()) thread.join();
  }
}

void CountingPool::Work() {
  BlockSigpipeInThisThread();
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (jobs_.empty()) return;  // stopping, and nothing left to serve
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job();
  }
}

}  // namespace router_sim
