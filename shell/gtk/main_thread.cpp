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

void RunOnMainThread(std::function<void()> work) {
  g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, RunWork, new std::function<void()>(std::move(work)),
                             DeleteWork);
}

}  // namespace mireloui::shell::gtk
