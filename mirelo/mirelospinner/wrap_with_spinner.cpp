/*
 * Runs an operation on the calling thread and reports it on the console, with an animated line
 * when stdout is a terminal and plain start and final lines otherwise. Both paths measure from the
 * same start time and return the operation's error unchanged.
 */
#include "mirelo/mirelospinner/wrap_with_spinner.h"

#include <fmt/format.h>

#include <chrono>

#include "mirelo/mirelolog/console.h"
#include "mirelo/mirelospinner/duration.h"
#include "mirelo/mirelospinner/spinner.h"

namespace mirelo::mirelospinner {
namespace {

using Clock = std::chrono::steady_clock;

std::string ElapsedText(Clock::time_point start) {
  // Rounded to the millisecond because getPrettyFormatedDuration expects that.
  return getPrettyFormatedDuration(std::chrono::round<std::chrono::milliseconds>(Clock::now() - start));
}

std::string FinalLine(std::string_view title, Clock::time_point start, const Error& error) {
  if (error) return fmt::format("\u26d4   {} failed after {}\n", title, ElapsedText(start));
  return fmt::format("\u2705   {} completed after {}\n", title, ElapsedText(start));
}

Error RunPlain(std::string_view title, const std::function<Error()>& operation, Clock::time_point start) {
  mirelolog::WriteOut(fmt::format("\u231b   {} ...\n", title));
  Error error = operation();
  mirelolog::WriteOut(FinalLine(title, start, error));
  return error;
}

Error RunWithSpinner(std::string_view title, const std::function<Error()>& operation,
                     Clock::time_point start) {
  // The lambda runs on the spinner's thread after each frame, so it owns a copy of the title
  // instead of holding the view.
  Spinner spinner(fmt::format("\u231b   {} ...", title),
                  [title = std::string(title), start] { return fmt::format("\u231b   {} ... {}\t", title, ElapsedText(start)); });
  spinner.Start();
  Error error = operation();
  spinner.SetPrefix(std::string(title));
  // The final line is built before Stop is entered, so the time spent waiting for the animation
  // thread to end is not counted.
  spinner.Stop(FinalLine(title, start, error));
  return error;
}

}  // namespace

Error WrapWithSpinner(std::string_view title, const std::function<Error()>& operation) {
  const auto start = Clock::now();
  if (mirelolog::StdoutIsTerminal()) return RunWithSpinner(title, operation, start);
  return RunPlain(title, operation, start);
}

}  // namespace mirelo::mirelospinner
