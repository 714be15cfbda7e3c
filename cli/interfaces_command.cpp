// mirelo interfaces [--all]: the WireGuard interfaces and the main one, or every interface.
#include <algorithm>
#include <memory>

#include "app/wg_interface_list.h"
#include "cli/commands.h"
#include "cli/table.h"
#include "cli/terminal.h"
#include "mirelo/mirelorestapi/interface/keenetic_interface.h"

namespace mirelo::cli {
namespace {

using mireloui::WgInterface;

// Every interface of the router with its own type, sorted by id.
std::vector<WgInterface> AllInterfaces(const mirelorestapimodels::RciShowInterfaces& interfaces) {
  std::vector<WgInterface> all;
  for (const auto& [name, interface] : interfaces)
    all.push_back({interface.Id, interface.Description, interface.Type});
  std::stable_sort(all.begin(), all.end(),
                   [](const WgInterface& left, const WgInterface& right) { return left.Id < right.Id; });
  return all;
}

CommandReport InterfacesReport(const std::vector<WgInterface>& interfaces) {
  CommandReport report;
  report.json["interfaces"] = nlohmann::ordered_json::array();
  std::vector<TableRow> rows;
  for (const WgInterface& interface : interfaces) {
    report.json["interfaces"].push_back(
        {{"id", interface.Id}, {"type", interface.Type}, {"description", interface.Description}});
    rows.push_back({interface.Id, interface.Type, interface.Description});
  }
  report.text = FormatTable({"ID", "TYPE", "DESCRIPTION"}, rows, StdoutIsTerminal());
  return report;
}

RouterCommand ListInterfaces(bool all) {
  return [all](const RouterRun& run) {
    const auto interfaces =
        mirelorestapi::keeneticInterface(run.session, run.ctx).GetInterfacesViaRciShowInterfaces(false, {});
    if (interfaces.error) return FailedReport(interfaces.error);
    return InterfacesReport(all ? AllInterfaces(interfaces.value)
                                : mireloui::SelectWgInterfaces(interfaces.value));
  };
}

}  // namespace

void AddInterfacesCommand(CLI::App& parent, const RunOptions& options, Action& chosen) {
  CLI::App* interfaces =
      parent.add_subcommand("interfaces", "List the WireGuard interfaces and the main interface");
  auto all = std::make_shared<bool>(false);
  interfaces->add_flag("--all", *all, "List every interface of the router");
  interfaces->callback([&options, &chosen, all] {
    chosen = [&options, all] { return RunRouterCommand("interfaces", options, ListInterfaces(*all)); };
  });
}

}  // namespace mirelo::cli
