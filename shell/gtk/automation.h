#pragma once

#include <webkit2/webkit2.h>

namespace mireloui::shell::gtk {

// Automation (WebKitWebDriver driving the real window in tests) is allowed only when the
// environment sets MIRELOUI_AUTOMATION=1.
bool AutomationRequested();

// Lets a WebDriver session drive the view: the session learns the program's name and always gets
// the one main view.
void AllowAutomation(WebKitWebContext* context, WebKitWebView* view);

}  // namespace mireloui::shell::gtk
