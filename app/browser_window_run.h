#pragma once

#include "shell/window_shell.h"

namespace mireloui {

// The program's window size, in whichever window it shows.
inline constexpr int kWindowWidth = 800;
inline constexpr int kWindowHeight = 850;

// Runs the program with its window as a browser's application window, on the web mode's server, with
// the desktop's dialogs; the process exit status.
int RunInBrowserWindow(const shell::DesktopDialogs& dialogs);

}  // namespace mireloui
