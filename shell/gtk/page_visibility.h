#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace mireloui::shell::gtk {

// Tells the page in the view whenever the window is minimised or hidden and whenever it is shown
// again (the page's "mireloui:window-visibility" event, detail {visible}), so that the page's
// endless motions rest meanwhile. WebKit reports some of these moments through
// document.visibilityState, but not every window manager's minimise reaches it.
void TellPageAboutVisibility(GtkWindow* window, WebKitWebView* view);

}  // namespace mireloui::shell::gtk
