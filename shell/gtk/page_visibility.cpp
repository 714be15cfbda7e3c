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

// What the page was last told; a page starts out believing its window visible. The window's first
// showing is therefore no news, and the page is not disturbed (nor a script run) for it.
struct PageVisibility {
  WebKitWebView* view;
  bool toldVisible = true;
};

gboolean OnWindowState(GtkWidget*, GdkEventWindowState* event, gpointer data) {
  auto* page = static_cast<PageVisibility*>(data);
  const bool visible = (event->new_window_state & kUnseen) == 0;
  if (visible != page->toldVisible) {
    page->toldVisible = visible;
    webkit_web_view_evaluate_javascript(page->view, VisibilityScript(visible).c_str(), -1, nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
  }
  return FALSE;  // GTK and WebKit see the change too
}

void ForgetPageVisibility(gpointer data, GClosure*) {
  delete static_cast<PageVisibility*>(data);
}

}  // namespace

void TellPageAboutVisibility(GtkWindow* window, WebKitWebView* view) {
  g_signal_connect_data(window, "window-state-event", G_CALLBACK(OnWindowState), new PageVisibility{view},
                        ForgetPageVisibility, static_cast<GConnectFlags>(0));
}

}  // namespace mireloui::shell::gtk
