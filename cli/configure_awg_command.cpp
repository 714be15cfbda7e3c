// mirelo configure-awg --interface-id ID FILE.conf (also mirelo awg configure): an existing
// connection's AWG values set from a file, by the same comparison and command as a creation.
#include <fmt/format.h>

#include <memory>

#include "cli/awg_file.h"
#include "cli/commands.h"
#include "cli/existing_file.h"
#include "cli/safe_field.h"
#include "mirelo/mirelorestapi/awgconf/keenetic_awgconf.h"
#include "mirelo/platform/files.h"

namespace mirelo::cli {
namespace {

struct AwgConfigureOptions {
  std::string interfaceId;
  std::string file;
};

// The lambda holds its own copy of the options, so the command it returns doesn't depend on the
// argument still being there when the run starts.
RouterCommand ConfigureConnection(const AwgConfigureOptions& options) {
  return [options](const RouterRun& run) {
    // One absolute path serves both the reader below and the library's configuring, so both look
    // at the same file.
    const Result<std::string> file = platform::AbsolutePath(options.file);
    if (file.error) return FailedReport(file.error);
    // These fields go only into the JSON report. The library is given the path, not the fields.
    const Result<mirelorestapi::awg::AwgFields> fields = AnnounceAwgFile(file.value);
    if (fields.error) return FailedReport(fields.error);
    const std::string& id = options.interfaceId;
    if (Error error =
            mirelorestapi::keeneticAwgconf(run.session, run.ctx).ConfigureOrUpdateInterface(file.value, id)) {
      return FailedReport(Error::Wrap(fmt::format("configuring {}", id), error));
    }
    CommandReport report;
    report.json["interface"] = id;
    AddAwgFileMembers(fields.value, report.json);
    report.text = SafeField(id) + "\n";
    return report;
  };
}

}  // namespace

void AddConfigureAwgCommand(CLI::App& parent, const std::string& name, const RunOptions& options,
                            Action& chosen) {
  CLI::App* configure =
      parent.add_subcommand(name, "Set an existing connection's AWG values from an AWG configuration file");
  // CLI11 writes into these strings while it parses, after this function has returned. The
  // callback and the action hold shares of them, which keeps them alive until the run.
  auto configureOptions = std::make_shared<AwgConfigureOptions>();
  configure
      ->add_option("--interface-id", configureOptions->interfaceId,
                   "The connection's interface, such as Wireguard1")
      ->required();
  configure->add_option("FILE", configureOptions->file, "The AWG configuration file (.conf)")
      ->required()
      ->check(ExistingFileCheck());
  // The program itself has no parent, so there the name stands alone as "configure-awg"; under
  // "awg" the command becomes "awg configure".
  const std::string command = parent.get_parent() == nullptr ? name : parent.get_name() + " " + name;
  // The shared options and `chosen` are held by reference, so both must outlive the parse and the
  // run.
  configure->callback([&options, &chosen, configureOptions, command] {
    chosen = [&options, configureOptions, command] {
      return RunRouterCommand(command, options, ConfigureConnection(*configureOptions));
    };
  });
}

}  // namespace mirelo::cli
