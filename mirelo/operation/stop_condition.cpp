#include "mirelo/operation/stop_condition.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace mirelo::operation {

bool StopCondition::SleepFor(Clock::duration duration) const {
  const Clock::time_point wake = std::min(deadline_, Clock::now() + duration);
  std::mutex mutex;
  std::condition_variable_any sleeper;
  const std::stop_callback onCut(cut_, [&] {
    const std::lock_guard held(mutex);
    sleeper.notify_all();
  });
  std::unique_lock lock(mutex);
  // The wait ends at `wake`, when the stop is asked for, or when the cut wakes it.
  sleeper.wait_until(lock, stop_, wake, [this] { return cut_.stop_requested(); });
  return !Due();
}

Error StopCondition::Check(std::string_view done) const {
  if (StopRequested()) return Error::Format("the operation was stopped ({})", done);
  if (Expired()) return Error::Format("the operation ran out of time ({})", done);
  return {};
}

}  // namespace mirelo::operation
