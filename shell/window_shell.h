#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "mirelo/errors/error.h"
#include "shell/method_table.h"
#include "shell/run_context.h"

namespace mireloui::shell {

struct Colour {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  std::uint8_t alpha = 255;
};

// What the program asks of its window. The page is the one built into the program.
struct WindowOptions {
  std::string title;
  // The name the desktop knows the program by: the window's application id (Wayland), its WM_CLASS
  // (X11) and the name of its icon in the icon theme. Empty: the toolkit's defaults.
  std::string applicationId;
  int width = 0;
  int height = 0;
  // The window and web view background. The window is always opaque: any alpha counts as full.
  Colour background;
  // Called once the window exists, before the page loads, with the context that the bound object keeps.
  std::function<void(RunContext&)> onStartup;
  // The window is closing: end the calls still running, before the shell waits for them.
  std::function<void()> onClose;
  // The bound object's methods, by the names the page calls.
  MethodTable bound;
};

// Native file dialogs for a program whose window is not its own (the browser window).
struct DesktopDialogs {
  // Asks the user for one existing file, as RunContext::OpenFileDialog does; from any thread but
  // the one that called RunWithDesktopDialogs.
  std::function<mirelo::Result<std::string>(const FileDialogOptions&)> openFile;
  // Closes the dialogs on screen as cancelled and refuses later ones, so no call waits for the user.
  std::function<void()> closeAll;
  // Shows why the program cannot go on, in a message box that waits for the user: a program started
  // from the desktop has no standard error anyone reads. Empty where the desktop has none.
  std::function<void(const std::string&)> showFailure;
};

// Runs `run` on a thread of its own while this thread serves the desktop's dialogs, and returns what
// `run` returns. Without a graphical display `run` gets no dialogs (empty functions).
int RunWithDesktopDialogs(const std::function<int(const DesktopDialogs&)>& run);

// Shows the window with the embedded page and runs until the user closes it or the page quits.
// Fails when no window can be shown, for example on a machine without a display.
mirelo::Error RunWindow(const WindowOptions& options);

}  // namespace mireloui::shell
