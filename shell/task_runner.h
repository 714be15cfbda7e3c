#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

namespace mireloui::shell {

// Runs every task on a thread of its own, so tasks overlap freely. Threads of finished tasks are
// joined as new tasks arrive; the destructor waits for the tasks still running.
class TaskRunner {
 public:
  TaskRunner() = default;
  ~TaskRunner();
  TaskRunner(const TaskRunner&) = delete;
  TaskRunner& operator=(const TaskRunner&) = delete;

  void Run(std::function<void()> task);
  // Blocks until every task has finished.
  void WaitForAll();
  std::size_t Running() const;

 private:
  struct Worker {
    std::thread thread;
    bool finished = false;
  };

  void JoinFinished(std::unique_lock<std::mutex>& lock);

  mutable std::mutex mutex_;
  std::condition_variable workerFinished_;
  std::list<Worker> workers_;
};

}  // namespace mireloui::shell
