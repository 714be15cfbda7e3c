/*
 * Passes each progress event on to the attached sinks, working from a copy of the list taken under
 * the mutex.
 */
#include "mirelo/operation/progress.h"

#include <algorithm>

namespace mirelo::operation {

void ProgressFanout::Attach(ProgressSink* sink) {
  std::lock_guard lock(mutex_);
  sinks_.push_back(sink);
}

void ProgressFanout::Detach(ProgressSink* sink) {
  std::lock_guard lock(mutex_);
  // Drops every entry of the sink, so one call undoes repeated attaching; an unknown sink changes
  // nothing.
  std::erase(sinks_, sink);
}

// Returns a copy so that the mutex is free while sinks are called: a sink that attaches or
// detaches during an event would otherwise block on it.
std::vector<ProgressSink*> ProgressFanout::Sinks() const {
  std::lock_guard lock(mutex_);
  return sinks_;
}

void ProgressFanout::StepStarted(const Step& step) {
  for (ProgressSink* sink : Sinks()) sink->StepStarted(step);
}

void ProgressFanout::StepEnded(const Step& step, std::chrono::milliseconds elapsed, const Error& error) {
  for (ProgressSink* sink : Sinks()) sink->StepEnded(step, elapsed, error);
}

void ProgressFanout::Noted(const Note& note) {
  for (ProgressSink* sink : Sinks()) sink->Noted(note);
}

void ProgressFanout::Counted(const Count& count) {
  for (ProgressSink* sink : Sinks()) sink->Counted(count);
}

}  // namespace mirelo::operation
