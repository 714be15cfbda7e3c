#pragma once

namespace mirelo::cli {

// The program's exit statuses, as scripts and timers read them.
enum class ExitStatus : int {
  Done = 0,
  Failed = 1,        // the operation failed
  WrongUsage = 2,    // the command line, the credentials' sources or a confirmation rule
  SignInFailed = 3,  // the router refused the sign-in or could not be reached
  HungUp = 129,      // stopped because the terminal went away, as a shell reports a SIGHUP
  Stopped = 130,     // stopped by Ctrl-C, as a shell reports a SIGINT
  Terminated = 143,  // stopped by a termination request, as a shell reports a SIGTERM
};

}  // namespace mirelo::cli
