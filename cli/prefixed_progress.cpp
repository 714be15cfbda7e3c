/*
 * Turns one router's progress events into lines on standard error, each worded in full by its
 * handler and then passed to Write, the one place that takes the shared mutex.
 */
#include "cli/prefixed_progress.h"

#include <cstdio>

#include "cli/safe_field.h"
#include "mirelo/mirelospinner/console_progress.h"
#include "mirelo/mirelospinner/duration.h"

namespace mirelo::cli {

void PrefixedProgress::StepStarted(const operation::Step& step) {
  Write(mirelospinner::ConsoleTitle(step));
}

void PrefixedProgress::StepEnded(const operation::Step& step, std::chrono::milliseconds elapsed,
                                 const Error& error) {
  const std::string title = mirelospinner::ConsoleTitle(step);
  const std::string duration = mirelospinner::getPrettyFormatedDuration(elapsed);
  Write(error ? fmt::format("{}: failed after {}: {}", title, duration, SafeField(error.Text()))
              : fmt::format("{}: completed in {}", title, duration));
}

void PrefixedProgress::Noted(const operation::Note& note) {
  if (note.kind == operation::NoteKind::RouterModel) Write("model " + SafeField(note.text));
  if (note.kind == operation::NoteKind::OsVersion) Write("firmware " + SafeField(note.text));
}

void PrefixedProgress::Write(const std::string& line) {
  // The line is complete, prefix and newline included, before the lock is taken, so other routers'
  // output waits only for the write and the flush.
  const std::string text = SafeField(prefix_) + ": " + line + "\n";
  const std::scoped_lock lock(output_);
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

}  // namespace mirelo::cli
