#include "shell/task_runner.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace mireloui::shell {

TaskRunner::~TaskRunner() {
  WaitForAll();
}

void TaskRunner::Run(std::function<void()> task) {
  std::unique_lock lock(mutex_);
  JoinFinished(lock);
  Worker& worker = workers_.emplace_back();
  try {
    worker.thread = std::thread([this, &worker, task = std::move(task)] {
      task();
      const std::scoped_lock finishing(mutex_);
      worker.finished = true;
      workerFinished_.notify_all();
    });
  } catch (...) {
    workers_.pop_back();  // a worker without a thread would never finish, and WaitForAll with it
    throw;
  }
}

void TaskRunner::WaitForAll() {
  std::unique_lock lock(mutex_);
  workerFinished_.wait(lock, [this] {
    return std::all_of(workers_.begin(), workers_.end(),
                       [](const Worker& worker) { return worker.finished; });
  });
  JoinFinished(lock);
}

std::size_t TaskRunner::Running() const {
  const std::scoped_lock lock(mutex_);
  return static_cast<std::size_t>(
      std::count_if(workers_.begin(), workers_.end(), [](const Worker& worker) { return !worker.finished; }));
}

void TaskRunner::JoinFinished(std::unique_lock<std::mutex>& lock) {
  std::vector<std::thread> done;
  for (auto worker = workers_.begin(); worker != workers_.end();) {
    if (worker->finished) {
      done.push_back(std::move(worker->thread));
      worker = workers_.erase(worker);
    } else {
      ++worker;
    }
  }
  // A finished thread may still be leaving its task; join it without holding the lock it takes last.
  lock.unlock();
  for (std::thread& thread : done) thread.join();
  lock.lock();
}

}  // namespace mireloui::shell
