// mirelo routers list|add|rename|forget: the saved routers, each reached by its name with --router.
#include <fmt/format.h>

#include <memory>

#include "cli/commands.h"
#include "cli/safe_field.h"
#include "cli/saved_routers.h"
#include "cli/table.h"
#include "cli/terminal.h"

namespace mirelo::cli {
namespace {

using routers::RouterList;
using routers::SavedRouter;

struct RoutersOptions {
  std::string name;
  std::string newName;
};

nlohmann::ordered_json RouterJson(const SavedRouter& router) {
  return {{"name", router.name}, {"address", router.address}, {"login", router.login}};
}

CommandReport ListReport(const RouterList& saved) {
  CommandReport report;
  report.json["routers"] = nlohmann::ordered_json::array();
  std::vector<TableRow> rows;
  for (const SavedRouter& router : saved) {
    report.json["routers"].push_back(RouterJson(router));
    rows.push_back({router.name, router.address, router.login});
  }
  report.text = FormatTable({"NAME", "ADDRESS", "LOGIN"}, rows, StdoutIsTerminal());
  return report;
}

ExitStatus ListRouters(const RunOptions& options) {
  const Result<RouterList> saved = LoadSavedRouters();
  return ReportResult("routers list", options,
                      saved.error ? FailedReport(saved.error) : ListReport(saved.value));
}

// Makes the change and reports it with the members and text telling what was done, or its error.
CommandReport ChangeReport(const std::function<Error(RouterList&)>& change, nlohmann::ordered_json json,
                           std::string text) {
  if (Error error = ChangeSavedRouters(change)) return FailedReport(error);
  return {.json = std::move(json), .text = std::move(text)};
}

// The router to save: the name given, the address and login of --router and --login (or their
// variables). A value that breaks the rules is wrong usage; a name taken already a failure.
ExitStatus AddRouter(const RunOptions& options, const std::string& name) {
  const SavedRouter router{
      .name = name, .address = options.credentials.router, .login = options.credentials.login};
  if (options.credentials.router.empty()) {
    return ReportFailure("routers add", options, ExitStatus::WrongUsage,
                         Error::New("no address: give --router URL or set MIRELO_ROUTER"));
  }
  if (Error error = routers::CheckSavedRouter(router)) {
    return ReportFailure("routers add", options, ExitStatus::WrongUsage, error);
  }
  return ReportResult("routers add", options,
                      ChangeReport([&router](RouterList& saved) { return routers::AddRouter(saved, router); },
                                   {{"router", RouterJson(router)}},
                                   fmt::format("saved {}: {} as {}\n", SafeField(router.name),
                                               SafeField(router.address), SafeField(router.login))));
}

ExitStatus RenameRouter(const RunOptions& options, const std::string& name, const std::string& newName) {
  if (Error error = routers::CheckRouterName(newName)) {
    return ReportFailure("routers rename", options, ExitStatus::WrongUsage, error);
  }
  return ReportResult(
      "routers rename", options,
      ChangeReport(
          [&name, &newName](RouterList& saved) { return routers::RenameRouter(saved, name, newName); },
          {{"name", name}, {"newName", newName}},
          fmt::format("renamed {} to {}\n", SafeField(name), SafeField(newName))));
}

ExitStatus ForgetRouter(const RunOptions& options, const std::string& name) {
  return ReportResult("routers forget", options,
                      ChangeReport([&name](RouterList& saved) { return routers::ForgetRouter(saved, name); },
                                   {{"name", name}}, fmt::format("forgot {}\n", SafeField(name))));
}

}  // namespace

void AddRoutersCommand(CLI::App& parent, const RunOptions& options, Action& chosen) {
  CLI::App* routersCommand = parent.add_subcommand(
      "routers", "The saved routers, each reached by its name with --router NAME (no password is saved)");
  routersCommand->require_subcommand(1);
  auto names = std::make_shared<RoutersOptions>();

  routersCommand->add_subcommand("list", "List the saved routers")->callback([&options, &chosen] {
    chosen = [&options] { return ListRouters(options); };
  });

  CLI::App* add = routersCommand->add_subcommand(
      "add", "Save the router of --router URL and --login NAME (or their variables) under a name");
  add->add_option("NAME", names->name, "The name to reach it by")->required();
  add->callback(
      [&options, &chosen, names] { chosen = [&options, names] { return AddRouter(options, names->name); }; });

  CLI::App* rename = routersCommand->add_subcommand("rename", "Give a saved router another name");
  rename->add_option("NAME", names->name, "The saved router's name")->required();
  rename->add_option("NEW_NAME", names->newName, "Its new name")->required();
  rename->callback([&options, &chosen, names] {
    chosen = [&options, names] { return RenameRouter(options, names->name, names->newName); };
  });

  CLI::App* forget = routersCommand->add_subcommand("forget", "Remove a saved router");
  forget->add_option("NAME", names->name, "The saved router's name")->required();
  forget->callback([&options, &chosen, names] {
    chosen = [&options, names] { return ForgetRouter(options, names->name); };
  });
}

}  // namespace mirelo::cli
