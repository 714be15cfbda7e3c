#pragma once

#include <webkit2/webkit2.h>

#include "mirelo/errors/error.h"

namespace mireloui::shell::gtk {

// Opens a web address in the user's default browser. Main thread only.
mirelo::Error OpenInDefaultBrowser(const char* url);

// Keeps the view on the page's own origin: any other navigation and every new window is refused.
// A web address the user asked for (a link click, a window opened by a click) goes to the default
// browser instead.
void ConfineNavigation(WebKitWebView* view);

}  // namespace mireloui::shell::gtk
