/*
 * Lets a WebDriver session drive the existing window. AllowAutomation connects to the context's
 * start signal, and each session that starts gets its application info and a handler that hands
 * out the view.
 */
#include "shell/gtk/automation.h"

#include <cstdlib>
#include <cstring>

#include "shell/gtk/owned.h"

namespace mireloui::shell::gtk {

namespace {

// Answers the session's request for a new view with the existing one, so tests act on the real
// window.
WebKitWebView* MainView(WebKitAutomationSession*, gpointer view) {
  return WEBKIT_WEB_VIEW(view);
}

void OnAutomationStarted(WebKitWebContext*, WebKitAutomationSession* session, gpointer view) {
  const Owned<WebKitApplicationInfo, webkit_application_info_unref> info(webkit_application_info_new());
  webkit_application_info_set_name(info.get(), "mireloui");
  webkit_application_info_set_version(info.get(), 1, 0, 0);
  webkit_automation_session_set_application_info(session, info.get());
  g_signal_connect(session, "create-web-view", G_CALLBACK(MainView), view);
}

}  // namespace

bool AutomationRequested() {
  const char* value = std::getenv("MIRELOUI_AUTOMATION");
  // The value must be exactly "1"; "true" or "01" leaves automation off.
  return value != nullptr && std::strcmp(value, "1") == 0;
}

void AllowAutomation(WebKitWebContext* context, WebKitWebView* view) {
  webkit_web_context_set_automation_allowed(context, TRUE);
  g_signal_connect(context, "automation-started", G_CALLBACK(OnAutomationStarted), view);
}

}  // namespace mireloui::shell::gtk
