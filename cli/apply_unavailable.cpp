// mirelo apply where plans cannot be read: this build has no TOML reader, so the command says so.
#include <CLI/CLI.hpp>
#include <memory>
#include <string>

#include "cli/commands.h"
#include "cli/router_run.h"

namespace mirelo::cli {

void AddApplyCommand(CLI::App& parent, const RunOptions& options, Action& chosen) {
  CLI::App* apply = parent.add_subcommand("apply", "Not in this build: it has no reader for plans");
  auto plan = std::make_shared<std::string>();
  apply->add_option("PLAN", *plan, "The plan (not read)");
  apply->callback([&options, &chosen, plan] {
    chosen = [&options] {
      return ReportFailure("apply", options, ExitStatus::WrongUsage,
                           Error::New("mirelo apply is not in this build: it reads plans with toml++, which "
                                      "the Windows build does not carry yet"));
    };
  });
}

}  // namespace mirelo::cli
