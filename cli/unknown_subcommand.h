#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <string>
#include <vector>

namespace mirelo::cli {

// The usage error for a command line that names a subcommand the program does not have, such as
// "mirelo chek": the word as typed, after the subcommands before it, with the nearest subcommand of
// that place (or, when none is near, all of them). Nothing when every subcommand named exists.
std::optional<std::string> UnknownSubcommand(const CLI::App& app, const std::vector<std::string>& arguments);

}  // namespace mirelo::cli
