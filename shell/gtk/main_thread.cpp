#include "shell/gtk/main_thread.h"

#include <glib.h>

namespace mireloui::shell::gtk {

namespace {

gboolean RunWork(gpointer data) {
  (*static_cast<std::function<void()>*>(data))();
  return G_SOURCE_REMOVE;
}

void DeleteWork(gpointer data) {
  delete static_cast<std::function<void()>*>(data);
}

}  // namespace

// An idle source of the default context always runs on the thread of the main loop.
// g_main_context_invoke would run the work at once on any thread that can own the context, which a
// worker can after the main loop has returned.
void RunOnMainThread(std::function<void()> work) {
  g_idle_add_full(G_PRIORITY_DEFAULT, RunWork, new std::function<void()>(std::move(work)), DeleteWork);
}

}  // namespace mireloui::shell::gtk
