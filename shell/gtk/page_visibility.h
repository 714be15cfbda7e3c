#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace mireloui::shell::gtk {

// Tells the page in the view whenever the window is minimised or hidden and whenever it is shown
// again (the page's "mireloui:window-visibility" event, detail {visible}), so that the page's
// endless motions rest meanwhile. WebKit reports some of these moments through
// document.visibilityState, but not every window manager's minimise reaches it. The window's first
// showing is not told: the page starts out visible, and a script run then would cost the window's
// process a JavaScript engine of its own (2.7 MiB) before the page ever calls it.
void TellPageAboutVisibility(GtkWindow* window, WebKitWebView* view);

}  // namespace mireloui::shell::gtk
