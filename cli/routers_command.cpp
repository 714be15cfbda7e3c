// mirelo routers list|add|rename|forget: the saved routers, each reached by its name with --router.
#include <fmt/format.h>

#include <algorithm>
#include <iostream>
#include <memory>

#include "cli/commands.h"
#include "cli/safe_field.h"
#include "cli/saved_routers.h"
#include "cli/table.h"
#include "cli/terminal.h"
#include "mirelo/platform/secret_store.h"

namespace mirelo::cli {
namespace {

using routers::RouterList;
using routers::SavedRouter;

// Filled in by the parser and shared by add, rename and forget. Rename alone uses newName and add
// alone passwordFromStdin; sharing name works because exactly one subcommand runs.
struct RoutersOptions {
  std::string name;
  std::string newName;
  bool passwordFromStdin = false;
};

// The keyring entry is keyed by address and login, not by the saved name. A rename therefore
// leaves the password reachable, and two saved routers with the same pair share one entry.
platform::KeyringEntry KeyringEntryOf(const SavedRouter& router) {
  return {.address = router.address, .login = router.login};
}

// The password to remember: the first line of standard input with --password-stdin, else one typed
// on a terminal (an empty answer remembers none), else none.
HiddenLine PasswordToRemember(const SavedRouter& router, bool fromStdin) {
  if (fromStdin) {
    std::string line;
    std::getline(std::cin, line);
    // A line that ended in CRLF still has its carriage return after getline, and it would become
    // part of the password. Only one is dropped: "abc\r" becomes "abc".
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // An empty first line and a failed read both end here. Unlike an empty answer at the prompt
    // this is an error, because the flag promised a password.
    if (line.empty()) return {.error = Error::New("--password-stdin: standard input holds no password")};
    return {.text = line};
  }
  // Neither text nor error: the caller goes on and saves the router without a password, so scripts
  // are not held up by a prompt.
  if (!StdinIsTerminal()) return {};
  return ReadHiddenLine("Password for " + router.login + " at " + router.address +
                        " to remember in the keyring (empty: none): ");
}

// Shared by the list and by the report of an added router, so both show the same members. The
// address appears as "url".
nlohmann::ordered_json RouterJson(const SavedRouter& router) {
  return {{"name", router.name}, {"url", router.address}, {"login", router.login}};
}

CommandReport ListReport(const RouterList& saved) {
  CommandReport report;
  // Set before the loop so that an empty list gives "routers": [] rather than no member at all.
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
  // The members and the text were built by the caller before the change ran, so they may tell only
  // what was known beforehand. On failure they are dropped and the error alone is reported.
  if (Error error = ChangeSavedRouters(change)) return FailedReport(error);
  return {.json = std::move(json), .text = std::move(text)};
}

// The router to save: the name given, the address and login of --router and --login (or their
// variables). A value that breaks the rules is wrong usage; a name taken already a failure.
ExitStatus AddRouter(const RunOptions& options, const RoutersOptions& added) {
  const std::string& name = added.name;
  const SavedRouter router{
      .name = name, .address = options.credentials.router, .login = options.credentials.login};
  if (options.credentials.router.empty()) {
    return ReportFailure("routers add", options, ExitStatus::WrongUsage,
                         Error::New("no address: give --router URL or set MIRELO_ROUTER"));
  }
  // Checked before the password is asked for, so nobody types one for a router that would be
  // refused. Whether the name is free is settled later, within the change itself.
  if (Error error = routers::CheckSavedRouter(router)) {
    return ReportFailure("routers add", options, ExitStatus::WrongUsage, error);
  }
  const HiddenLine password = PasswordToRemember(router, added.passwordFromStdin);
  if (password.error) {
    // A prompt broken off by the user counts as stopped; any other failure to get the password is
    // wrong usage.
    return ReportFailure("routers add", options,
                         password.interrupted ? ExitStatus::Stopped : ExitStatus::WrongUsage, password.error);
  }
  // Decided before anything is stored. The report built below already says the password is
  // remembered, so a failure to store it has to replace that report.
  const bool remember = !password.text.empty();
  CommandReport report =
      ChangeReport([&router](RouterList& saved) { return routers::AddRouter(saved, router); },
                   {{"router", RouterJson(router)}, {"passwordRemembered", remember}},
                   fmt::format("saved {}: {} as {}{}\n", SafeField(router.name), SafeField(router.address),
                               SafeField(router.login), remember ? ", password in the keyring" : ""));
  // The router is saved first and the password stored only after that succeeded, so a failed save
  // leaves no new keyring entry behind. If the keyring fails, the router stays saved; the report
  // becomes an error that says so and names the other ways to give the password.
  if (!report.error && remember) {
    if (Error error = platform::StorePassword(KeyringEntryOf(router), password.text)) {
      report = FailedReport(Error::Wrap("saved " + router.name +
                                            " without its password (give it as before: MIRELO_PASSWORD, a "
                                            "password file or the prompt)",
                                        error));
    }
  }
  return ReportResult("routers add", options, report);
}

ExitStatus RenameRouter(const RunOptions& options, const std::string& name, const std::string& newName) {
  // Only the new name is checked against the naming rules here, as wrong usage. Trouble with the
  // old name comes out of the change and is reported as a failure.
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

// Why a forgotten router's password is still in the keyring, and what to do about a locked one.
std::string StaysInTheKeyring(const std::string& name, const platform::KeyringError& error) {
  // The router is already gone from the list at this point, so forgetting it again would not reach
  // the keyring step. That is why the advice for a locked keyring is to save it once more and then
  // forget it.
  if (!error.Locked()) return "a password remembered for it stays in the keyring: " + error.Text();
  return fmt::format(
      "a password remembered for it stays in the keyring: {}; to remove it, unlock the keyring, then save "
      "{} again with its password and forget it",
      error.Text(), SafeField(name));
}

// Its password goes from the keyring too, unless another saved router has the same address and login.
ExitStatus ForgetRouter(const RunOptions& options, const std::string& name) {
  // Both are filled inside the change, so they describe the very list that was changed rather than
  // an earlier reading of it.
  SavedRouter forgotten;
  bool passwordShared = false;
  const CommandReport report = ChangeReport(
      [&](RouterList& saved) {
        // Copied before the removal, since the pointer refers to an entry of the list about to
        // change, and the address and login are needed afterwards for the keyring.
        if (const SavedRouter* router = routers::FindRouter(saved, name)) forgotten = *router;
        if (Error error = routers::ForgetRouter(saved, name)) return error;
        // Must come after the removal, or the router would match itself and its password would
        // never be removed. If "home" and "attic" have the same address and login, forgetting
        // "home" still finds "attic" and keeps the password.
        passwordShared = std::any_of(saved.begin(), saved.end(), [&forgotten](const SavedRouter& other) {
          return other.address == forgotten.address && other.login == forgotten.login;
        });
        return Error();
      },
      {{"name", name}}, fmt::format("forgot {}\n", SafeField(name)));
  if (!report.error && !passwordShared) {
    // Reached only once the change succeeded, so a failed forget keeps the password. A keyring
    // failure here is a note, not an error: the router is forgotten and the report still tells of
    // success.
    if (const platform::KeyringError error = platform::RemovePassword(KeyringEntryOf(forgotten))) {
      WriteNote(StaysInTheKeyring(forgotten.name, error));
    }
  }
  return ReportResult("routers forget", options, report);
}

}  // namespace

// The callbacks don't do the work; they store it in chosen as an action to run later. Both options
// and chosen are held by reference and must outlive the parser and that action.
void AddRoutersCommand(CLI::App& parent, const RunOptions& options, Action& chosen) {
  CLI::App* routersCommand = parent.add_subcommand(
      "routers", "The saved routers, each reached by its name with --router NAME (no password is saved)");
  routersCommand->require_subcommand(1);
  // Shared ownership, because the parser writes into these fields after this function has returned
  // and the chosen action reads them later still. Each callback holds a copy of the pointer.
  auto names = std::make_shared<RoutersOptions>();

  routersCommand->add_subcommand("list", "List the saved routers")->callback([&options, &chosen] {
    chosen = [&options] { return ListRouters(options); };
  });

  CLI::App* add = routersCommand->add_subcommand(
      "add", "Save the router of --router URL and --login NAME (or their variables) under a name");
  add->add_option("NAME", names->name, "The name to reach it by")->required();
  add->add_flag("--password-stdin", names->passwordFromStdin,
                "Remember the first line of standard input as its password in the keyring (on a terminal "
                "without it, the password is asked for)");
  add->callback(
      [&options, &chosen, names] { chosen = [&options, names] { return AddRouter(options, *names); }; });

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
