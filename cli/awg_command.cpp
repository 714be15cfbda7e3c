// mirelo awg create FILE.conf [--name NAME] [--no-wait]: the whole AWG sequence, from the pre-flight
// check to a working connection; mirelo awg configure sets an existing one's values.
#include <fmt/format.h>

#include <chrono>
#include <memory>

#include "cli/awg_file.h"
#include "cli/commands.h"
#include "cli/existing_file.h"
#include "cli/safe_field.h"
#include "mirelo/mirelorestapi/awgconf/keenetic_awgconf.h"
#include "mirelo/mirelorestapi/checks/checks.h"
#include "mirelo/mirelorestapi/interface/keenetic_interface.h"
#include "mirelo/platform/files.h"

namespace mirelo::cli {
namespace {

// The router needs a moment after the import before the new interface takes parameters.
constexpr std::chrono::seconds kPauseBeforeConfiguring{1};

// Filled by the parser through a shared_ptr, then copied into the command by CreateConnection.
struct AwgCreateOptions {
  std::string file;
  // The connection's name on the router; the file's name when empty.
  std::string name;
  // Also decides the "connected" member of the JSON report.
  bool noWait = false;
};

// Parameters, global IP and up, on the interface the import created.
Error ConfigureAndBringUp(const RouterRun& run, const std::string& file, const std::string& id) {
  const operation::OperationContext& ctx = run.ctx;
  // A false return means the pause was cut short by a stop. The interface exists on the router by
  // then, so the stop error says that it was created.
  if (!ctx.Stop().SleepFor(kPauseBeforeConfiguring))
    return ctx.Stop().Check(fmt::format("{} was created", id));
  // The order matters: the parameters are set before the interface is brought up. Each failure
  // returns at once, and nothing here removes the interface again.
  if (Error error = mirelorestapi::keeneticAwgconf(run.session, ctx).ConfigureOrUpdateInterface(file, id)) {
    return Error::Wrap("configuring the connection", error);
  }
  const mirelorestapi::keeneticInterface interfaces(run.session, ctx);
  if (Error error = interfaces.SetGlobalIpInInterface(id, true))
    return Error::Wrap("setting its global IP", error);
  if (Error error = interfaces.UpInterface(id)) return Error::Wrap("bringing the connection up", error);
  return {};
}

// Builds the command that runs the sequence; each step returns a failed report on error, so later
// steps can rely on the earlier ones.
RouterCommand CreateConnection(const AwgCreateOptions& options) {
  // Captures the options by value, so the command does not depend on the caller's copy.
  return [options](const RouterRun& run) {
    const Result<std::string> file = platform::AbsolutePath(options.file);
    if (file.error) return FailedReport(file.error);
    // The fields are read ahead of any change on the router and kept for the report. A file that
    // cannot be loaded passes here with empty fields.
    const Result<mirelorestapi::awg::AwgFields> fields = AnnounceAwgFile(file.value);
    if (fields.error) return FailedReport(fields.error);
    // Comes before AddInterface, so a file that fails this check leaves no new interface behind.
    if (Error error =
            mirelorestapi::checks(run.session, run.ctx).CheckAWGInterfaceExistsFromConfFile(file.value)) {
      return FailedReport(Error::Wrap("the configuration file cannot be used", error));
    }
    const auto created =
        mirelorestapi::keeneticAwgconf(run.session, run.ctx).AddInterface(file.value, options.name);
    if (created.error) return FailedReport(Error::Wrap("creating the connection", created.error));
    // The id the import returned, which all later steps use to address the interface. It refers
    // into created, which lives until the lambda returns.
    const std::string& id = created.value.Created;
    if (Error error = ConfigureAndBringUp(run, file.value, id)) return FailedReport(Error::Wrap(id, error));
    if (!options.noWait) {
      // A failed wait fails the command, although the interface has been created, configured and
      // brought up.
      if (Error error = mirelorestapi::keeneticInterface(run.session, run.ctx).WaitUntilInterfaceIsUp(id)) {
        return FailedReport(Error::Wrap(fmt::format("{} did not connect to its server", id), error));
      }
    }
    CommandReport report;
    report.json["interface"] = id;
    // With --no-wait, false means that the connection was not waited for, not that it is down.
    // Without it, this line is reached only after the wait succeeded.
    report.json["connected"] = !options.noWait;
    AddAwgFileMembers(fields.value, report.json);
    report.text = SafeField(id) + "\n";
    return report;
  };
}

}  // namespace

void AddAwgCommand(CLI::App& parent, const RunOptions& options, Action& chosen) {
  CLI::App* awg = parent.add_subcommand("awg", "AWG connections (AWG 1.0 and 2.0)");
  // Plain "mirelo awg" is a usage error: one of the subcommands, create or configure, has to
  // follow.
  awg->require_subcommand(1);
  CLI::App* create =
      awg->add_subcommand("create", "Create a connection from an AWG configuration file and bring it up");
  // The parser writes into these fields after this function has returned, so the callback's
  // shared_ptr has to keep them alive.
  auto createOptions = std::make_shared<AwgCreateOptions>();
  create->add_option("FILE", createOptions->file, "The AWG configuration file (.conf)")
      ->required()
      ->check(ExistingFileCheck());
  create->add_option("--name", createOptions->name,
                     "The connection's name on the router (default: the file's name)");
  create->add_flag("--no-wait", createOptions->noWait, "Do not wait for the connection to reach its server");
  create->callback([&options, &chosen, createOptions] {
    chosen = [&options, createOptions] {
      return RunRouterCommand("awg create", options, CreateConnection(*createOptions));
    };
  });
  AddConfigureAwgCommand(*awg, "configure", options, chosen);
}

}  // namespace mirelo::cli
