// mirelo apply PLAN.toml: the route lists of several saved routers kept in step from one plan.
#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "cli/commands.h"
#include "cli/interrupt_watcher.h"
#include "cli/plan.h"
#include "cli/prefixed_progress.h"
#include "cli/route_reports.h"
#include "cli/safe_field.h"
#include "cli/saved_routers.h"
#include "mirelo/mirelolog/console.h"
#include "mirelo/router/interface_route_jobs.h"
#include "mirelo/text/join.h"

namespace mirelo::cli {
namespace {

// What the command line sets for one apply run. The parser fills it while parsing and the chosen
// action reads it later, so AddApplyCommand keeps it in a shared_ptr that both lambdas hold;
// during the run the worker threads only read it.
struct ApplyOptions {
  std::string planPath;
  bool dryRun = false;
  // Lifts the deletion check for the whole plan; a router's own allowDelete lifts it for that
  // router alone.
  bool yes = false;
  // An upper limit, since RunAll starts no more threads than there are routers. The parser keeps
  // it within 1 to 64; with 0 no worker would start and no router would be worked.
  unsigned jobs = 4;
};

// What one router's run came to.
struct RouterOutcome {
  std::string name;
  CommandReport report;
};

// The router's password: its password file's, else the service's credential or the keyring's. No
// prompt: a plan runs unattended, and several routers at once.
Result<config::RouterSettings> SettingsOf(const PlanRouter& router) {
  config::RouterSettings settings{.URL = router.saved.address, .Login = router.saved.login};
  // A password given through the plan wins, and the stored ones are then not looked up at all.
  if (router.password) {
    settings.Password = *router.password;
    return {settings, {}};
  }
  const platform::StoredPassword stored =
      SavedRouterPassword(router.saved.name, router.saved.address, router.saved.login);
  if (stored.value) {
    settings.Password = *stored.value;
    return {settings, {}};
  }
  // The lookup's own error is appended, so the message also tells why the stored password could
  // not be had.
  return {{},
          Append(Error::New("no password: give the router a password-file in the plan, a service credential "
                            "or a password in the keyring"),
                 stored.error)};
}

// A sync that would delete routes runs only when deleting is allowed; otherwise nothing is changed.
Error CheckDeletionsAllowed(const router::InterfaceRouteJobs& jobs, const PlanRouter& router,
                            mirelorestapi::RouteJobOptions jobOptions) {
  // The preview gets the same sources and options as the sync that follows, so aggregation and the
  // route limit apply to both alike.
  const auto preview = jobs.PreviewSync(router.sources, jobOptions);
  if (preview.error) return preview.error;
  // An empty Error tests as false in SyncCommand, so a sync that only adds routes goes ahead
  // without --yes.
  if (preview.value.toDelete == 0) return {};
  return Error::Format(
      "nothing changed: the sync would delete {} routes no list has; allow it with --yes or allow-delete = "
      "true",
      preview.value.toDelete);
}

// Each URL is downloaded once for all the routers that list it.
RouterCommand SyncCommand(const PlanRouter& router, const ApplyOptions& options,
                          mirelorestapi::RouteListDownloads& downloads) {
  // The command holds references only: the plan's router, the options and the downloads must live
  // until it has run. RunRouter runs it at once, while Apply and RunAll still own all three.
  return [&router, &options, &downloads](const RouterRun& run) {
    const router::InterfaceRouteJobs jobs(run.session, run.ctx, router.interfaceId);
    const mirelorestapi::RouteJobOptions jobOptions{.aggregate = router.aggregate,
                                                    .includeGuarded = router.includeGuarded,
                                                    .maxRoutes = router.maxRoutes,
                                                    .downloads = &downloads};
    // A dry run returns before the deletion check, so it reports routes to be deleted instead of
    // refusing, and it never reaches Sync.
    if (options.dryRun) {
      const auto preview = jobs.PreviewSync(router.sources, jobOptions);
      if (preview.error) return FailedReport(preview.error);
      return SyncPreviewReport(router.interfaceId, preview.value);
    }
    // Either permission is enough. Only without both is the extra preview made, and its refusal
    // returns before Sync is called.
    if (!options.yes && !router.allowDelete) {
      if (Error refused = CheckDeletionsAllowed(jobs, router, jobOptions)) return FailedReport(refused);
    }
    return JobReportOf(router.interfaceId, jobs.Sync(router.sources, jobOptions), run.ctx);
  };
}

// A router of the plan with its settings, or the error that left them unknown.
struct ReadyRouter {
  // Points into the Plan, which therefore has to outlive the vector ReadyRouters returns; Apply
  // keeps both until the run is over.
  const PlanRouter& router;
  // An error here does not end the run: RunRouter turns it into this router's failed report and
  // the others are still worked.
  Result<config::RouterSettings> settings;
};

// Every router's password is found before any router is worked, one after the other: the keyring is
// asked from this thread alone.
std::vector<ReadyRouter> ReadyRouters(const Plan& plan) {
  std::vector<ReadyRouter> ready;
  for (const PlanRouter& router : plan.routers) ready.push_back({router, SettingsOf(router)});
  return ready;
}

// Works one router on the calling worker thread. Missing settings give a failed report before
// RunLocked is entered; otherwise the sync runs with a progress that carries the router's name and
// shares the output mutex with the other workers.
RouterOutcome RunRouter(const ReadyRouter& ready, const ApplyOptions& options, const RunOptions& shared,
                        const operation::StopCondition& stop, std::mutex& output,
                        mirelorestapi::RouteListDownloads& downloads) {
  const std::string& name = ready.router.saved.name;
  if (ready.settings.error) return {name, FailedReport(ready.settings.error)};
  PrefixedProgress progress(name, output);
  return {name, RunLocked(SyncCommand(ready.router, options, downloads), shared.lockWait,
                          ready.settings.value, operation::OperationContext(progress, stop))};
}

// Runs every router, at most options.jobs at once; the outcomes in the plan's order.
std::vector<RouterOutcome> RunAll(const std::vector<ReadyRouter>& routers, const ApplyOptions& options,
                                  const RunOptions& shared, const operation::StopCondition& stop) {
  // Sized before the threads start, so the vector never reallocates and each worker writes only
  // the slots whose index it drew; no lock is needed.
  std::vector<RouterOutcome> outcomes(routers.size());
  std::atomic<std::size_t> next{0};
  std::mutex output;
  mirelorestapi::RouteListDownloads downloads;
  const auto work = [&] {
    // The atomic counter gives each index to one worker only. With 5 routers and 2 workers, 0 to 4
    // are shared out as workers become free, then the workers draw 5 and 6 and end.
    for (std::size_t index = next++; index < routers.size(); index = next++) {
      outcomes[index] = RunRouter(routers[index], options, shared, stop, output, downloads);
    }
  };
  {
    // The jthreads join when this block closes, so every outcome is written before the return, and
    // the counter, mutex and downloads outlive the workers using them.
    std::vector<std::jthread> workers;
    const std::size_t count = std::min<std::size_t>(options.jobs, routers.size());
    for (std::size_t n = 0; n < count; ++n) workers.emplace_back(work);
  }
  return outcomes;
}

// Each line of a router's report, then of its error, behind the router's name.
std::string SummaryLines(const RouterOutcome& outcome) {
  const std::string name = SafeField(outcome.name);
  std::string text;
  std::string_view rest = outcome.report.text;
  while (!rest.empty()) {
    // The last line may lack its newline: find then gives npos, substr takes all that is left, and
    // the rest becomes empty. For a router r, both "a\nb" and "a\nb\n" give "r: a" and "r: b",
    // with no empty line after them.
    const std::size_t end = rest.find('\n');
    text += name + ": " + std::string(rest.substr(0, end)) + "\n";
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }
  if (outcome.report.error) text += name + ": failed: " + SafeField(outcome.report.error.Text()) + "\n";
  return text;
}

// Joins the outcomes into one report, in the order given. A single failed router makes the whole
// report an error, yet the text and JSON of all routers stay in it.
CommandReport ApplyReport(const std::vector<RouterOutcome>& outcomes, bool dryRun) {
  CommandReport report;
  report.json["dryRun"] = dryRun;
  report.json["routers"] = nlohmann::ordered_json::array();
  std::vector<std::string> failed;
  for (const RouterOutcome& outcome : outcomes) {
    nlohmann::ordered_json entry{{"name", outcome.name}, {"ok", !outcome.report.error}};
    // update overwrites members of the same name, so "error" is set after it and cannot be
    // replaced by the router's own JSON.
    entry.update(outcome.report.json);
    entry["error"] = outcome.report.error ? nlohmann::ordered_json(outcome.report.error.Text())
                                          : nlohmann::ordered_json(nullptr);
    report.json["routers"].push_back(std::move(entry));
    report.text += SummaryLines(outcome);
    if (outcome.report.error) failed.push_back(SafeField(outcome.name));
  }
  // With 5 routers of which a and b failed, the last line reads "total: 3 of 5 routers synced;
  // failed: a, b".
  const std::size_t done = outcomes.size() - failed.size();
  report.text +=
      fmt::format("total: {} of {} routers {}", done, outcomes.size(), dryRun ? "previewed" : "synced");
  report.text += failed.empty() ? "\n" : fmt::format("; failed: {}\n", text::Join(failed, ", "));
  if (!failed.empty())
    report.error = Error::Format("{} of {} routers failed: {}", failed.size(), outcomes.size(),
                                 text::Join(failed, ", "));
  return report;
}

// The saved routers are loaded first because the plan is read against them; an error in either
// ends the command as wrong usage before any password is looked up.
ExitStatus Apply(const ApplyOptions& options, const RunOptions& shared) {
  const Result<routers::RouterList> saved = LoadSavedRouters();
  if (saved.error) return ReportFailure("apply", shared, ExitStatus::WrongUsage, saved.error);
  const Result<Plan> plan = ReadPlan(options.planPath, saved.value);
  if (plan.error) return ReportFailure("apply", shared, ExitStatus::WrongUsage, plan.error);

  mirelolog::SetConsoleStream(mirelolog::ConsoleStream::StandardError);
  const InterruptWatcher interrupts;
  // Built on the watcher's token and handed to every router's context, so one interrupt reaches
  // all workers.
  const operation::StopCondition stop(interrupts.Token());
  const std::vector<ReadyRouter> routers = ReadyRouters(plan.value);
  const CommandReport report = ApplyReport(RunAll(routers, options, shared, stop), options.dryRun);
  ExitStatus status = ReportResult("apply", shared, report);
  // The report goes out even after an interrupt; the signal's status then replaces the one the
  // report gave.
  if (const std::optional<platform::StopSignal> signal = interrupts.StoppedBy())
    status = StoppedStatus(*signal);
  interrupts.EndLikeTheStopSignal();
  return status;
}

}  // namespace

// Only registers the command: parsing stores the action in chosen, and the caller runs it later.
// The action refers to options, which must still exist by then.
void AddApplyCommand(CLI::App& parent, const RunOptions& options, Action& chosen) {
  auto applyOptions = std::make_shared<ApplyOptions>();
  CLI::App* apply = parent.add_subcommand(
      "apply", "Sync the route lists of every router a plan names, several routers at once");
  apply->add_option("PLAN", applyOptions->planPath, "The plan: a TOML file naming saved routers")->required();
  apply->add_flag("--dry-run", applyOptions->dryRun,
                  "Show what every router's sync would change; sends nothing");
  apply->add_flag("--yes", applyOptions->yes,
                  "Delete routes no list has on every router, as allow-delete does");
  apply->add_option("--jobs", applyOptions->jobs, "How many routers to work at once (default 4, at most 64)")
      ->check(CLI::Range(1U, 64U));
  apply->callback([&options, &chosen, applyOptions] {
    chosen = [&options, applyOptions] { return Apply(*applyOptions, options); };
  });
}

}  // namespace mirelo::cli
