/*
 * Brackets a piece of work with a start and an end event on the context's progress sink, and hands
 * the work's error back unchanged.
 */
#include "mirelo/operation/context.h"

namespace mirelo::operation {

Error OperationContext::RunStep(const Step& step, const std::function<Error()>& work) const {
  // A steady clock keeps changes of the system time out of the elapsed time.
  const auto start = std::chrono::steady_clock::now();
  progress_->StepStarted(step);
  Error error = work();
  const auto elapsed =
      std::chrono::round<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  progress_->StepEnded(step, elapsed, error);
  return error;
}

}  // namespace mirelo::operation
