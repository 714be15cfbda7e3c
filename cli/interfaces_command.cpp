// mirelo interfaces [--all]: the WireGuard interfaces and the main one, or every interface.
#include <memory>

#include "cli/commands.h"
#include "cli/table.h"
#include "cli/terminal.h"
#include "mirelo/router/interface_list.h"

namespace mirelo::cli {
namespace {

using router::ListedInterface;

// Builds the JSON and the table from the same list in one pass, so both show the same interfaces
// in the same order.
CommandReport InterfacesReport(const std::vector<ListedInterface>& interfaces) {
  CommandReport report;
  // Set before the loop so that an empty list prints as [] and not as null or a missing key.
  report.json["interfaces"] = nlohmann::ordered_json::array();
  std::vector<TableRow> rows;
  for (const ListedInterface& interface : interfaces) {
    report.json["interfaces"].push_back(
        {{"id", interface.Id}, {"type", interface.Type}, {"description", interface.Description}});
    rows.push_back({interface.Id, interface.Type, interface.Description});
  }
  report.text = FormatTable({"ID", "TYPE", "DESCRIPTION"}, rows, StdoutIsTerminal());
  return report;
}

// Captures the flag by value, since the command runs after this function has returned.
RouterCommand ListInterfaces(bool all) {
  return [all](const RouterRun& run) {
    const auto interfaces = router::ListInterfaces(
        run.session, run.ctx,
        all ? router::InterfaceSelection::All : router::InterfaceSelection::WireGuardAndMain);
    if (interfaces.error) return FailedReport(interfaces.error);
    return InterfacesReport(interfaces.value);
  };
}

}  // namespace

void AddInterfacesCommand(CLI::App& parent, const RunOptions& options, Action& chosen) {
  CLI::App* interfaces =
      parent.add_subcommand("interfaces", "List the WireGuard interfaces and the main interface");
  // The parser writes to this after the function has returned, so the callback and the action
  // share its ownership. It is read only when the action runs, when the parse has filled it in.
  auto all = std::make_shared<bool>(false);
  interfaces->add_flag("--all", *all, "List every interface of the router");
  interfaces->callback([&options, &chosen, all] {
    chosen = [&options, all] { return RunRouterCommand("interfaces", options, ListInterfaces(*all)); };
  });
}

}  // namespace mirelo::cli
