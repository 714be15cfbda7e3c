/*
 * Sorts the view's policy decisions: the page's own addresses load in place, while other
 * navigations and all new windows are refused, with an eligible web address passed to the default
 * browser first. A failed launch is only printed to stderr, since the refusal does not depend on
 * it.
 */
#include "shell/gtk/navigation.h"

#include <cstdio>

#include "shell/gtk/page_scheme.h"
#include "shell/web_address.h"

namespace mireloui::shell::gtk {

namespace {

void OpenRequestedAddress(WebKitNavigationAction* action, const char* uri) {
  // Without a user gesture nothing opens, so a script that redirects by itself cannot start the
  // browser.
  if (!webkit_navigation_action_is_user_gesture(action) || !IsWebAddress(uri)) return;
  if (const mirelo::Error failure = OpenInDefaultBrowser(uri))
    std::fprintf(stderr, "%s\n", failure.Text().c_str());
}

gboolean DecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                      gpointer) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    // FALSE leaves other decisions, such as those about responses, to WebKit's default handling.
    return FALSE;
  }
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  // The type is tested too, so a new window is refused even for the page's own address.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && IsPageAddress(uri)) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  OpenRequestedAddress(action, uri);
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

}  // namespace

mirelo::Error OpenInDefaultBrowser(const char* url) {
  g_autoptr(GError) error = nullptr;
  // GLib fills in the error only on failure, so its message can be read below.
  if (g_app_info_launch_default_for_uri(url, nullptr, &error)) return {};
  return mirelo::Error::Format("cannot open {} in the default browser: {}", url, error->message);
}

void ConfineNavigation(WebKitWebView* view) {
  g_signal_connect(view, "decide-policy", G_CALLBACK(DecidePolicy), nullptr);
}

}  // namespace mireloui::shell::gtk
