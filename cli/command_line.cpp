#include "cli/command_line.h"

#include <CLI/CLI.hpp>

#include "cli/commands.h"
#include "cli/unknown_subcommand.h"
#include "version/version.h"

namespace mirelo::cli {
namespace {

void AddSharedOptions(CLI::App& app, RunOptions& options) {
  app.add_option("--router", options.credentials.router,
                 "The router's address, such as http://192.168.1.1, or a saved router's name")
      ->envname("MIRELO_ROUTER");
  app.add_option("--login", options.credentials.login, "The login on the router")->envname("MIRELO_LOGIN");
  app.add_option(
      "--password-file", options.credentials.passwordFile,
      "A file readable by its owner only whose first line is the password (else MIRELO_PASSWORD, or a "
      "prompt on a terminal)");
  // Taken only to be refused without repeating it, as a parser error message would.
  app.add_option("--password", options.passwordOnCommandLine)->group("");
  app.add_flag("--json", options.json, "Print the result as one JSON document on standard output");
  app.add_option("--lock-wait", options.lockWait,
                 "Seconds to wait for another run on the same router to finish (default 60)")
      ->check(CLI::NonNegativeNumber);
}

// Whether the command line asks for JSON, read from the words themselves: a parse that failed may
// have stopped before the option.
bool AsksForJson(const std::vector<std::string>& arguments) {
  const auto end = std::find(arguments.begin(), arguments.end(), "--");
  return std::find(arguments.begin(), end, "--json") != end;
}

// A command line that does not parse: CLI11's message and hint, or ours for a mistyped subcommand;
// with --json, either one as the one JSON document.
ExitStatus ReportUsageError(const CLI::App& app, RunOptions& options,
                            const std::vector<std::string>& arguments, const CLI::ParseError& error) {
  const std::optional<std::string> unknown = UnknownSubcommand(app, arguments);
  options.json = options.json || AsksForJson(arguments);
  if (!unknown && !options.json) {
    app.exit(error);
    return ExitStatus::WrongUsage;
  }
  return ReportFailure("mirelo", options, ExitStatus::WrongUsage, Error::New(unknown.value_or(error.what())));
}

}  // namespace

ExitStatus RunCommandLine(int argc, char** argv) {
  CLI::App app(
      "Keeps a Keenetic router's static routes and AWG connections in order from the command line.\n"
      "Progress goes to standard error, results to standard output.",
      "mirelo");
  app.set_version_flag("--version", "mirelo " + std::string(mireloui::kVersion));
  app.require_subcommand(1);
  // Shared options may come before or after the subcommand.
  app.fallthrough();
  RunOptions options;
  AddSharedOptions(app, options);
  Action chosen;
  AddCheckCommand(app, options, chosen);
  AddInterfacesCommand(app, options, chosen);
  AddAwgCommand(app, options, chosen);
  AddRoutesCommand(app, options, chosen);
  AddRoutersCommand(app, options, chosen);
  AddApplyCommand(app, options, chosen);
  AddConfigureAwgCommand(app, "configure-awg", options, chosen);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // Help and --version come this way too, and end well.
    if (error.get_exit_code() == 0) {
      app.exit(error);
      return ExitStatus::Done;
    }
    return ReportUsageError(app, options, std::vector<std::string>(argv + 1, argv + argc), error);
  }
  if (!options.passwordOnCommandLine.empty()) {
    return ReportFailure(
        "mirelo", options, ExitStatus::WrongUsage,
        Error::New("a password on the command line is visible to every user of the machine: use "
                   "MIRELO_PASSWORD, --password-file or the prompt"));
  }
  return chosen();
}

}  // namespace mirelo::cli
