#include "mirelo/operation/stop_condition.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace mirelo::operation {

bool StopCondition::SleepFor(Clock::duration duration) const {
  const Clock::time_point wake = std::min(deadline_, Clock::now() + duration);
  std::mutex mutex;
  std::condition_variable_any sleeper;
  std::unique_lock lock(mutex);
  // Nothing else notifies this variable: the wait ends at `wake` or when the stop is asked for.
  sleeper.wait_until(lock, stop_, wake, [] { return false; });
  return !Due();
}

Error StopCondition::Check(std::string_view done) const {
  if (StopRequested()) return Error::Format("the operation was stopped ({})", done);
  if (Expired()) return Error::Format("the operation ran out of time ({})", done);
  return {};
}

}  // namespace mirelo::operation
