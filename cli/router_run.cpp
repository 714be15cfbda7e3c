/*
 * Runs a router command from its options to its exit status. RunRouterCommand resolves the
 * settings, sets up the signal watch and the progress sinks, and hands over to RunLocked, which
 * takes the router's lock, signs in and calls the command. Whatever comes back is a CommandReport,
 * and Print writes it as text or JSON. The commands themselves neither print their result nor
 * choose a status: that follows from the report's error, the signal and the sign-in watch.
 */
#include "cli/router_run.h"

#include <cstdio>

#include "cli/interrupt_watcher.h"
#include "cli/safe_field.h"
#include "cli/sign_in_watch.h"
#include "mirelo/mirelolog/console.h"
#include "mirelo/mirelorestapi/common/keenetic_common.h"
#include "mirelo/mirelospinner/console_progress.h"
#include "mirelo/router/router_lock.h"

namespace mirelo::cli {
namespace {

void WriteTo(std::FILE* stream, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

// The command, whether it succeeded, its result members, and its error with the exit status.
void PrintJson(const std::string& name, ExitStatus status, const CommandReport& report) {
  nlohmann::ordered_json document{{"command", name}, {"ok", status == ExitStatus::Done}};
  document.update(report.json);
  // Set after the merge, so it wins over a report member of the same name. It is null on success,
  // which keeps the key in every document.
  document["error"] =
      report.error ? nlohmann::ordered_json(report.error.Text()) : nlohmann::ordered_json(nullptr);
  if (report.error) document["exitStatus"] = static_cast<int>(status);
  // Invalid UTF-8, which router names or error texts may carry, is replaced; by default dump would
  // throw on it.
  WriteTo(stdout, document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
}

ExitStatus Print(const std::string& name, const RunOptions& options, ExitStatus status,
                 const CommandReport& report) {
  if (options.json) {
    PrintJson(name, status, report);
    return status;
  }
  WriteTo(stdout, report.text);
  if (report.error) WriteTo(stderr, "mirelo: " + SafeField(report.error.Text()) + "\n");
  return status;
}

// How a run that ended with an error ends.
ExitStatus FailureStatus(const InterruptWatcher& interrupts, const SignInWatch& signIn) {
  // The signal is asked about first, so a run it interrupted during sign-in reports the signal's
  // status and not a failed sign-in.
  if (const std::optional<platform::StopSignal> signal = interrupts.StoppedBy())
    return StoppedStatus(*signal);
  if (signIn.SignInFailed()) return ExitStatus::SignInFailed;
  return ExitStatus::Failed;
}

}  // namespace

ExitStatus StoppedStatus(platform::StopSignal signal) {
  switch (signal) {
    case platform::StopSignal::Interrupt:
      return ExitStatus::Stopped;
    case platform::StopSignal::Terminate:
      return ExitStatus::Terminated;
    case platform::StopSignal::HangUp:
      break;
  }
  return ExitStatus::HungUp;
}

CommandReport RunLocked(const RouterCommand& command, std::chrono::seconds lockWait,
                        const config::RouterSettings& settings, const operation::OperationContext& ctx) {
  const auto folder = std::make_shared<datafolder::DataFolder>();
  // Declared before the session, so it is destroyed after it: the router stays locked until the
  // command has returned and the session is gone.
  Result<router::RouterLock> lock = router::RouterLock::Acquire(*folder, settings, lockWait, ctx.Stop());
  if (lock.error) return FailedReport(lock.error);
  mirelorestapi::RouterSession session(settings, folder);
  if (Error error = mirelorestapi::keeneticCommon(session, ctx).Auth()) return FailedReport(error);
  // The RouterRun only refers to the session and the context, so a command must not keep it beyond
  // this call.
  return command({session, ctx});
}

ExitStatus ReportFailure(const std::string& name, const RunOptions& options, ExitStatus status,
                         const Error& error) {
  return Print(name, options, status, FailedReport(error));
}

ExitStatus ReportResult(const std::string& name, const RunOptions& options, const CommandReport& report) {
  return Print(name, options, report.error ? ExitStatus::Failed : ExitStatus::Done, report);
}

ExitStatus RunRouterCommand(const std::string& name, const RunOptions& options,
                            const RouterCommand& command) {
  const ResolvedSettings settings = ResolveRouterSettings(options.credentials);
  if (settings.error) return ReportFailure(name, options, settings.status, settings.error);
  // Standard output is left to the result, which with --json has to be a single document.
  mirelolog::SetConsoleStream(mirelolog::ConsoleStream::StandardError);
  const InterruptWatcher interrupts;
  const operation::StopCondition stop(interrupts.Token());

  mirelospinner::ConsoleProgress console;
  SignInWatch signIn;
  operation::ProgressFanout progress;
  progress.Attach(&console);
  progress.Attach(&signIn);
  const CommandReport report =
      RunLocked(command, options.lockWait, settings.value, operation::OperationContext(progress, stop));
  const ExitStatus status =
      Print(name, options, report.error ? FailureStatus(interrupts, signIn) : ExitStatus::Done, report);
  // Comes last, once the report is written and flushed, so that ending the process here cannot
  // lose the output.
  interrupts.EndLikeTheStopSignal();
  return status;
}

}  // namespace mirelo::cli
