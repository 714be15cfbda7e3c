#pragma once

namespace mirelo::cli {

// The program's exit statuses, as scripts and timers read them.
enum class ExitStatus : int {
  Done = 0,
  Failed = 1,        // the operation failed
  WrongUsage = 2,    // the command line, the credentials' sources or a confirmation rule
  SignInFailed = 3,  // the router refused the sign-in or could not be reached
  Stopped = 130,     // stopped by Ctrl-C, as a shell reports a SIGINT
};

}  // namespace mirelo::cli
