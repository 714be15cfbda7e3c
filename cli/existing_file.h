#pragma once

#include <CLI/CLI.hpp>

namespace mirelo::cli {

// An option's check that its value names an existing file, looked at through the platform's own file
// calls: they take every name the system can spell (CLI11's own check goes through the narrow stat,
// which on Windows cannot reach a Cyrillic name). Its refusal names the file.
CLI::Validator ExistingFileCheck();

}  // namespace mirelo::cli
