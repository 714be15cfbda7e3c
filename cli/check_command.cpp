// mirelo check: sign in, check the router mode and show the version.
#include <fmt/format.h>

#include "cli/commands.h"
#include "cli/safe_field.h"

namespace mirelo::cli {
namespace {

// The sign-in is done by every run; what is left is to show what it learnt.
CommandReport ShowRouter(const RouterRun& run) {
  const mirelorestapimodels::Version version = run.session.Cache().Runtime().RouterInfo.Version;
  CommandReport report;
  report.json["router"] = {{"model", version.Model}, {"version", version.Title}};
  report.text = fmt::format("{}\t{}\n", SafeField(version.Model), SafeField(version.Title));
  return report;
}

}  // namespace

void AddCheckCommand(CLI::App& parent, const RunOptions& options, Action& chosen) {
  CLI::App* check =
      parent.add_subcommand("check", "Sign in, check that the router is in router mode, show its version");
  check->callback([&options, &chosen] {
    chosen = [&options] { return RunRouterCommand("check", options, ShowRouter); };
  });
}

}  // namespace mirelo::cli
