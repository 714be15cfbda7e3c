#include "shell/gtk/page_visibility.h"

#include <fmt/format.h>

#include <string>

namespace mireloui::shell::gtk {

namespace {

constexpr GdkWindowState kUnseen =
    static_cast<GdkWindowState>(GDK_WINDOW_STATE_ICONIFIED | GDK_WINDOW_STATE_WITHDRAWN);

std::string VisibilityScript(bool visible) {
  return fmt::format(
      "window.dispatchEvent(new CustomEvent('mireloui:window-visibility', {{ detail: {{ visible: {} }} }}));",
      visible);
}

gboolean OnWindowState(GtkWidget*, GdkEventWindowState* event, gpointer view) {
  if ((event->changed_mask & kUnseen) != 0) {
    const bool visible = (event->new_window_state & kUnseen) == 0;
    webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(view), VisibilityScript(visible).c_str(), -1, nullptr,
                                        nullptr, nullptr, nullptr, nullptr);
  }
  return FALSE;  // GTK and WebKit see the change too
}

}  // namespace

void TellPageAboutVisibility(GtkWindow* window, WebKitWebView* view) {
  g_signal_connect(window, "window-state-event", G_CALLBACK(OnWindowState), view);
}

}  // namespace mireloui::shell::gtk
