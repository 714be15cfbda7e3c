#pragma once

#include <chrono>
#include <functional>

#include "shell/method_table.h"
#include "shell/run_context.h"

namespace mireloui::shell::devserver {

// The web mode's whole run: reads the command line, serves the page and the bound methods on
// loopback until SIGINT, SIGTERM or the page's quit. `onStop` then ends the calls still running,
// within the time it is given, before the server waits for them. The process exit status: 0 after a
// normal stop, 2 for a bad command line, 1 when the server cannot start.
int RunDevServer(int argc, char** argv, const std::function<void(RunContext&)>& onStartup,
                 const MethodTable& bound,
                 const std::function<void(std::chrono::milliseconds within)>& onStop = {});

}  // namespace mireloui::shell::devserver
