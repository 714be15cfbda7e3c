// mirelo routes preview|add|sync|delete: static routes through one interface.
#include <fmt/format.h>

#include <charconv>
#include <limits>
#include <memory>

#include "cli/commands.h"
#include "cli/route_reports.h"
#include "cli/safe_field.h"
#include "cli/terminal.h"
#include "mirelo/mirelorestapi/ip/keenetic_ip.h"
#include "mirelo/router/interface_route_jobs.h"

namespace mirelo::cli {
namespace {

using router::InterfaceRouteJobs;

// One object serves all four subcommands. Flags a subcommand doesn't offer keep their defaults, so
// yes stays false for preview and add.
struct RoutesOptions {
  std::string interfaceId;
  std::vector<std::string> sources;
  bool aggregate = false;
  bool includeGuarded = false;
  // Empty means no budget was asked for; a budget of 0 can't occur, since RouteBudget refuses it.
  std::optional<std::size_t> maxRoutes;
  bool sync = false;  // preview: what sync would change
  bool yes = false;
};

// Called inside a running command, because the session exists only once the router is locked and
// signed in.
InterfaceRouteJobs Jobs(const RouterRun& run, const RoutesOptions& options) {
  return {run.session, run.ctx, options.interfaceId};
}

// Previews and real jobs both take their options from here, so a confirmation question counts with
// the same settings as the sync it asks about.
mirelorestapi::RouteJobOptions JobOptions(const RoutesOptions& options) {
  return {.aggregate = options.aggregate,
          .includeGuarded = options.includeGuarded,
          .maxRoutes = options.maxRoutes};
}

// The returned command holds its own copy of the options, so later changes to the shared object
// don't reach it. The other three builders work the same way.
RouterCommand PreviewRoutes(const RoutesOptions& options) {
  return [options](const RouterRun& run) {
    const InterfaceRouteJobs jobs = Jobs(run, options);
    if (options.sync) {
      const auto preview = jobs.PreviewSync(options.sources, JobOptions(options));
      if (preview.error) return FailedReport(preview.error);
      return SyncPreviewReport(options.interfaceId, preview.value);
    }
    const auto preview = jobs.PreviewAdd(options.sources, JobOptions(options));
    if (preview.error) return FailedReport(preview.error);
    return AddPreviewReport(options.interfaceId, preview.value);
  };
}

RouterCommand AddRoutes(const RoutesOptions& options) {
  return [options](const RouterRun& run) {
    // A failed job isn't turned into a FailedReport: JobReportOf keeps the counts of what was done
    // beside the error.
    return JobReportOf(options.interfaceId, Jobs(run, options).Add(options.sources, JobOptions(options)),
                       run.ctx);
  };
}

// Without --yes the person at the terminal sees what would be deleted and decides.
Error ConfirmDeletions(const InterfaceRouteJobs& jobs, const RoutesOptions& options) {
  const auto preview = jobs.PreviewSync(options.sources, JobOptions(options));
  if (preview.error) return preview.error;
  // A sync that only adds goes ahead without a question: 5 to add and 0 to delete returns no error
  // here.
  if (preview.value.toDelete == 0) return {};
  const std::string question =
      fmt::format("Sync adds {} and deletes {} static routes of {}. Go on?", preview.value.toAdd,
                  preview.value.toDelete, SafeField(options.interfaceId));
  // Declining is returned as an error, which makes SyncRoutes leave before it calls Sync.
  if (!Confirm(question)) return Error::New("nothing changed: the sync was not confirmed");
  return {};
}

RouterCommand SyncRoutes(const RoutesOptions& options) {
  return [options](const RouterRun& run) {
    const InterfaceRouteJobs jobs = Jobs(run, options);
    if (!options.yes) {
      if (Error error = ConfirmDeletions(jobs, options)) return FailedReport(error);
    }
    return JobReportOf(options.interfaceId, jobs.Sync(options.sources, JobOptions(options)), run.ctx);
  };
}

RouterCommand DeleteRoutes(const RoutesOptions& options) {
  return [options](const RouterRun& run) {
    const mirelorestapi::keeneticIp ip(run.session, run.ctx);
    // Read before asking, so the question can give the count. The same list is then handed to
    // DeleteRoutes, so what was counted is what is asked to be deleted.
    const auto routes = ip.GetAllUserRoutesRciIpRoute(options.interfaceId);
    if (routes.error) return FailedReport(routes.error);
    const std::size_t found = routes.value.size();
    // With no routes found there is nothing to confirm; the command runs on and reports 0 deleted.
    if (found > 0 && !options.yes &&
        !Confirm(fmt::format("Delete {} static routes of {}?", found, SafeField(options.interfaceId)))) {
      return FailedReport(Error::New("nothing deleted: the deletion was not confirmed"));
    }
    if (Error error = ip.DeleteRoutes(routes.value, options.interfaceId)) return FailedReport(error);
    // Reached only when DeleteRoutes returned no error, which is why the number found can be given
    // as the number deleted.
    return DeletedReport(options.interfaceId, found);
  };
}

// A command that may delete asks first; without a terminal to ask on, only --yes allows it. Refused
// before the router is even contacted.
Action ConfirmedAction(const std::string& name, const RunOptions& options, const RoutesOptions& routes,
                       const RouterCommand& command) {
  // Looked at when the action is made, not when it runs, so the flags must have been parsed by
  // then. The run options are captured by reference and must outlive the returned action.
  if (!routes.yes && !StdinIsTerminal()) {
    return [name, &options] {
      return ReportFailure(
          name, options, ExitStatus::WrongUsage,
          Error::New("refusing to delete routes without --yes: standard input is not a terminal to ask on"));
    };
  }
  return [name, &options, command] { return RunRouterCommand(name, options, command); };
}

// The route budget of --max-routes: a whole number, 1 or more. Anything else is refused, as the
// page's own check refuses it, before the command runs.
std::size_t RouteBudget(const std::string& text) {
  std::size_t budget = 0;
  const auto [end, fault] = std::from_chars(text.data(), text.data() + text.size(), budget);
  // Tested before the general check below, which would otherwise tell someone who gave too large a
  // number that it must be 1 or more.
  if (fault == std::errc::result_out_of_range) {
    throw CLI::ValidationError(fmt::format("--max-routes must be at most {}, not {}",
                                           std::numeric_limits<std::size_t>::max(), SafeField(text)));
  }
  // Three ways to fail: no number at the start ("abc", an empty text, or "-5", as an unsigned
  // parse takes no minus), something after the number ("12x" stops at the x, short of the end),
  // and a plain 0.
  if (fault != std::errc() || end != text.data() + text.size() || budget < 1) {
    throw CLI::ValidationError("--max-routes must be 1 or more, not " + SafeField(text));
  }
  return budget;
}

// The parser keeps references to the fields of options, so the object must live until parsing is
// over; the callers' callbacks see to that by sharing its ownership.
CLI::App* AddJobCommand(CLI::App& routes, const std::string& name, const std::string& description,
                        RoutesOptions& options) {
  CLI::App* command = routes.add_subcommand(name, description);
  command
      ->add_option("--interface", options.interfaceId,
                   "The interface the routes go through, such as Wireguard0")
      ->required();
  // The choice hangs on the subcommand's name: delete takes no route lists, so it gets neither
  // SOURCE nor the options that shape them. Renaming it means changing this test too.
  if (name != "delete") {
    command->add_option("SOURCE", options.sources, "A route-list file or an http(s) URL")->required();
    command->add_flag("--aggregate", options.aggregate,
                      "Merge neighbouring networks into wider ones covering exactly the same addresses");
    command->add_flag("--include-guarded", options.includeGuarded,
                      "Send also the routes over the tunnel's VPN server or the router's own networks");
    // Taken as text so that RouteBudget does the parsing and words the refusal; the type name
    // makes the help still show a number.
    command
        ->add_option_function<std::string>(
            "--max-routes", [&options](const std::string& text) { options.maxRoutes = RouteBudget(text); },
            "At most N routes: widen listed networks to fit, adding the fewest addresses")
        ->type_name("UINT");
  }
  return command;
}

}  // namespace

void AddRoutesCommand(CLI::App& parent, const RunOptions& options, Action& chosen) {
  CLI::App* routes = parent.add_subcommand("routes", "Static routes through one interface");
  routes->require_subcommand(1);
  // Sharing one object is fine because exactly one subcommand is required, so no two of them fill
  // it in the same run.
  auto routesOptions = std::make_shared<RoutesOptions>();

  CLI::App* preview =
      AddJobCommand(*routes, "preview", "Show what the route lists would add; sends nothing", *routesOptions);
  preview->add_flag("--sync", routesOptions->sync, "Show what sync would add and delete instead");
  preview->callback([&options, &chosen, routesOptions] {
    chosen = [&options, routesOptions] {
      return RunRouterCommand("routes preview", options, PreviewRoutes(*routesOptions));
    };
  });

  CLI::App* add = AddJobCommand(*routes, "add", "Add the routes of the route lists that the interface lacks",
                                *routesOptions);
  add->callback([&options, &chosen, routesOptions] {
    chosen = [&options, routesOptions] {
      return RunRouterCommand("routes add", options, AddRoutes(*routesOptions));
    };
  });

  CLI::App* sync = AddJobCommand(
      *routes, "sync",
      "Make the interface's user routes exactly the lists' routes: add the missing, delete the rest",
      *routesOptions);
  sync->add_flag("--yes", routesOptions->yes,
                 "Delete without asking (required when standard input is not a terminal)");
  sync->callback([&options, &chosen, routesOptions] {
    // ConfirmedAction has to be called in the callback, after parsing: it reads the --yes flag at
    // once, and SyncRoutes copies the options at the same moment. Called while the subcommand is
    // being set up, both would see only defaults.
    chosen = ConfirmedAction("routes sync", options, *routesOptions, SyncRoutes(*routesOptions));
  });

  CLI::App* remove =
      AddJobCommand(*routes, "delete", "Delete every user static route of the interface", *routesOptions);
  remove->add_flag("--yes", routesOptions->yes,
                   "Delete without asking (required when standard input is not a terminal)");
  remove->callback([&options, &chosen, routesOptions] {
    // As for sync, built after parsing. On a terminal without --yes the question comes later, from
    // within DeleteRoutes, once the routes have been counted.
    chosen = ConfirmedAction("routes delete", options, *routesOptions, DeleteRoutes(*routesOptions));
  });
}

}  // namespace mirelo::cli
