#pragma once

#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "cli/credentials.h"
#include "cli/exit_status.h"
#include "mirelo/errors/error.h"
#include "mirelo/mirelorestapi/common/router_session.h"
#include "mirelo/operation/context.h"
#include "mirelo/platform/signals.h"

namespace mirelo::cli {

// The options every router command shares.
struct RunOptions {
  CredentialOptions credentials;
  bool json = false;
  // How long to wait for another run on the same router to finish.
  std::chrono::seconds lockWait{60};
  // Never used: a password given as an option is refused.
  std::string passwordOnCommandLine;
};

// A command's result: its members of the --json document and the lines for people, and its error.
// A command that did part of its work (a stopped batch) reports that part together with the error.
struct CommandReport {
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  std::string text;
  Error error;
};

// What a subcommand works with: the signed-in router session and the operation's context.
struct RouterRun {
  mirelorestapi::RouterSession& session;
  const operation::OperationContext& ctx;
};

// The work of one subcommand.
using RouterCommand = std::function<CommandReport(const RouterRun& run)>;

// A report of nothing but the error.
inline CommandReport FailedReport(Error error) {
  return {.error = std::move(error)};
}

// Locks the router (waiting at most lockWait for another run on it), signs in, then runs the command.
CommandReport RunLocked(const RouterCommand& command, std::chrono::seconds lockWait,
                        const config::RouterSettings& settings, const operation::OperationContext& ctx);

// The status a shell reports for a program ended by the signal.
ExitStatus StoppedStatus(platform::StopSignal signal);

// Runs a router command the way every subcommand runs: the credentials resolved, the router locked
// for this run, Ctrl-C watched, progress lines on standard error, the sign-in (router mode and
// version included), then the command. Its result goes to standard output as text or as one JSON
// document; an error goes to standard error, or into that document. Returns the exit status.
ExitStatus RunRouterCommand(const std::string& name, const RunOptions& options, const RouterCommand& command);

// Reports a failure that happened before any router work (wrong usage, declined confirmation) in
// the form the options ask for, and returns the status.
ExitStatus ReportFailure(const std::string& name, const RunOptions& options, ExitStatus status,
                         const Error& error);

// Reports the result of a command that needs no router in the form the options ask for; the status
// is Done, or Failed when the report holds an error.
ExitStatus ReportResult(const std::string& name, const RunOptions& options, const CommandReport& report);

}  // namespace mirelo::cli
