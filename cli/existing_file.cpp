/*
 * Wraps the platform's file check as a CLI11 validator, where an empty string means the value
 * passes.
 */
#include "cli/existing_file.h"

#include "mirelo/platform/files.h"

namespace mirelo::cli {

CLI::Validator ExistingFileCheck() {
  return CLI::Validator(
      [](const std::string& path) {
        const Error problem = platform::CheckIsFile(path);
        return problem ? problem.Text() : std::string();
      },
      "FILE");
}

}  // namespace mirelo::cli
