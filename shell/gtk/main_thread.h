#pragma once

#include <functional>

namespace mireloui::shell::gtk {

// Runs the work on the GTK main thread as soon as the main loop is idle, never on the calling thread
// (a caller that then waits for the work must not be the main thread). GTK and WebKit may only be
// touched from that thread.
void RunOnMainThread(std::function<void()> work);

}  // namespace mireloui::shell::gtk
