#pragma once

#include <CLI/CLI.hpp>
#include <functional>

#include "cli/exit_status.h"
#include "cli/router_run.h"

// The subcommands. Each adds itself to the parser; when the command line chooses it, it sets
// `chosen` to its run, which reads the shared options filled in by the same parse.
namespace mirelo::cli {

using Action = std::function<ExitStatus()>;

void AddCheckCommand(CLI::App& parent, const RunOptions& options, Action& chosen);
void AddInterfacesCommand(CLI::App& parent, const RunOptions& options, Action& chosen);
void AddAwgCommand(CLI::App& parent, const RunOptions& options, Action& chosen);
// Under `name` on `parent`: "configure-awg" on the program, "configure" on "awg".
void AddConfigureAwgCommand(CLI::App& parent, const std::string& name, const RunOptions& options,
                            Action& chosen);
void AddRoutesCommand(CLI::App& parent, const RunOptions& options, Action& chosen);
void AddRoutersCommand(CLI::App& parent, const RunOptions& options, Action& chosen);
void AddApplyCommand(CLI::App& parent, const RunOptions& options, Action& chosen);

}  // namespace mirelo::cli
