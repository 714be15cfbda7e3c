#pragma once

#include <functional>

namespace mireloui::shell::gtk {

// Runs the work on the GTK main thread: at once when called there, otherwise as soon as the main
// loop is idle. GTK and WebKit may only be touched from that thread.
void RunOnMainThread(std::function<void()> work);

}  // namespace mireloui::shell::gtk
