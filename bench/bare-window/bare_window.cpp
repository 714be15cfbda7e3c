// The footprint benchmark's floor: the least a WebKitGTK window showing a page costs. It has what the
// program's window has (the same view settings and size, a page from a custom secure scheme, a
// message handler with reply behind window.__mireloui.call, WebDriver automation when
// MIRELOUI_AUTOMATION=1, pages painted where the program paints them) and nothing else: a small static page,
// and with --animated one element turning without end, the least any endless motion costs
// (--animated=N: N such elements, each turning on its own).
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "shell/painting_choice.h"

namespace {

constexpr const char* kStaticPage = R"html(<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>bare</title></head>
<body style="margin:0;height:100vh;display:grid;place-items:center;background:#1e3c72;font:16px sans-serif">
<main style="padding:40px;border-radius:20px;background:#fff"><h1>Bare window</h1><p>A small static page.</p></main>
</body></html>)html";

constexpr int kMostMotions = 100;

std::string AnimatedPage(int motions) {
  std::string page = R"html(<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>bare</title>
<style>@keyframes turn { to { transform: rotate(360deg); } }
.turning { width:50px;height:50px;margin:10px;background:#2a5298;animation:turn 2s linear infinite }</style></head>
<body style="margin:0;height:100vh;display:grid;place-items:center;background:#1e3c72;font:16px sans-serif">
<main style="padding:40px;border-radius:20px;background:#fff"><h1>Bare window</h1>
<div style="display:flex;flex-wrap:wrap;justify-content:center;max-width:400px">)html";
  for (int motion = 0; motion < motions; ++motion) page += R"html(<div class="turning"></div>)html";
  return page + "</div></main>\n</body></html>";
}

// No option: the static page; --animated: one motion; --animated=N: N motions; -1 when the option is
// unreadable.
int MotionsAsked(int argc, char** argv) {
  if (argc < 2) return 0;
  const std::string_view option = argv[1];
  if (option == "--animated") return 1;
  constexpr std::string_view kPrefix = "--animated=";
  if (!option.starts_with(kPrefix)) return -1;
  const char* digits = argv[1] + kPrefix.size();
  char* end = nullptr;
  const long motions = std::strtol(digits, &end, 10);
  return (end != digits && *end == '\0' && motions >= 1 && motions <= kMostMotions)
             ? static_cast<int>(motions)
             : -1;
}

// The program's transport, word for word: replies are JSON text parsed in the page.
constexpr const char* kTransportScript = R"js(
(() => {
  const handler = window.webkit.messageHandlers.mireloui;
  const call = (name, args) => handler.postMessage({ name, args }).then((json) => JSON.parse(json));
  Object.defineProperty(window, '__mireloui', { value: Object.freeze({ call }) });
})();
)js";

void ServePage(WebKitURISchemeRequest* request, gpointer page) {
  const std::string_view body = *static_cast<const std::string*>(page);
  GInputStream* stream =
      g_memory_input_stream_new_from_data(body.data(), static_cast<gssize>(body.size()), nullptr);
  webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(body.size()), "text/html");
  g_object_unref(stream);
}

// Every call is answered at once with the same small JSON text.
gboolean AnswerCall(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer) {
  JSCValue* answer = jsc_value_new_string(jsc_value_get_context(message), "\"http://r\"");
  webkit_script_message_reply_return_value(reply, answer);
  g_object_unref(answer);
  return TRUE;
}

WebKitWebView* MainView(WebKitAutomationSession*, gpointer view) {
  return WEBKIT_WEB_VIEW(view);
}

void OnAutomationStarted(WebKitWebContext*, WebKitAutomationSession* session, gpointer view) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, "bare-window");
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(MainView), view);
}

WebKitWebView* NewView(WebKitWebContext* context, bool automated) {
  WebKitUserContentManager* contentManager = webkit_user_content_manager_new();
  g_signal_connect(contentManager, "script-message-with-reply-received::mireloui", G_CALLBACK(AnswerCall),
                   nullptr);
  webkit_user_content_manager_register_script_message_handler_with_reply(contentManager, "mireloui", nullptr);
  WebKitUserScript* script =
      webkit_user_script_new(kTransportScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(contentManager, script);
  webkit_user_script_unref(script);
  WebKitSettings* settings = webkit_settings_new();
  auto* view = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", contentManager,
                   "settings", settings, "is-controlled-by-automation", automated ? TRUE : FALSE, nullptr));
  g_object_unref(settings);
  g_object_unref(contentManager);
  return view;
}

gboolean QuitOnDelete(GtkWidget*, GdkEvent*, gpointer) {
  gtk_main_quit();
  return TRUE;
}

void QuitOnClose(WebKitWebView*, gpointer) {
  gtk_main_quit();
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  const int motions = MotionsAsked(argc, argv);
  if (motions < 0) {
    g_printerr("usage: %s [--animated | --animated=N] (N from 1 to %d)\n", argv[0], kMostMotions);
    return EXIT_FAILURE;
  }
  const std::string page = motions == 0 ? kStaticPage : AnimatedPage(motions);
  const char* automation = std::getenv("MIRELOUI_AUTOMATION");
  const bool automated = automation != nullptr && std::strcmp(automation, "1") == 0;

  // Painted where the program paints, so the two compare on the same terms.
  if (mireloui::shell::PaintOnCpu(mireloui::shell::ReadGraphicsFacts())) {
    g_setenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1", FALSE);
  }
  WebKitWebContext* context = webkit_web_context_new();
  webkit_web_context_register_uri_scheme(context, "bare", ServePage, const_cast<std::string*>(&page),
                                         nullptr);
  webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context),
                                                        "bare");
  WebKitWebView* view = NewView(context, automated);
  if (automated) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(OnAutomationStarted), view);
  }

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "bare window");
  gtk_window_set_default_size(GTK_WINDOW(window), 800, 850);
  const GdkRGBA background = {102 / 255.0, 126 / 255.0, 234 / 255.0, 1.0};
  webkit_web_view_set_background_color(view, &background);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_signal_connect(window, "delete-event", G_CALLBACK(QuitOnDelete), nullptr);
  g_signal_connect(view, "close", G_CALLBACK(QuitOnClose), nullptr);

  webkit_web_view_load_uri(view, "bare://app/");
  gtk_widget_show_all(window);
  gtk_main();
  gtk_widget_destroy(window);
  g_object_unref(context);
  return EXIT_SUCCESS;
}
