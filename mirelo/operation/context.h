#pragma once

#include <functional>

#include "mirelo/errors/error.h"
#include "mirelo/operation/progress.h"
#include "mirelo/operation/stop_condition.h"

namespace mirelo::operation {

// What every router operation is given besides its router: where its progress goes, and when it
// must end early. The sink outlives the operation.
class OperationContext {
 public:
  explicit OperationContext(ProgressSink& progress, StopCondition stop = {})
      : progress_(&progress), stop_(std::move(stop)) {}

  ProgressSink& Progress() const { return *progress_; }
  const StopCondition& Stop() const { return stop_; }

  // Runs the work as one step: started, then ended with its elapsed time and outcome.
  [[nodiscard]] Error RunStep(const Step& step, const std::function<Error()>& work) const;
  void Report(const operation::Note& note) const { progress_->Noted(note); }

 private:
  ProgressSink* progress_;
  StopCondition stop_;
};

}  // namespace mirelo::operation
