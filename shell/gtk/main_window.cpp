#include "shell/gtk/main_window.h"

#include <fmt/format.h>

#include <string>

#include "shell/gtk/automation.h"
#include "shell/gtk/navigation.h"
#include "shell/gtk/owned.h"
#include "shell/gtk/page_scheme.h"
#include "shell/gtk/page_visibility.h"
#include "shell/painting_choice.h"

namespace mireloui::shell::gtk {

namespace {

// The shell draws no translucent windows, so every alpha counts as fully opaque.
GdkRGBA OpaqueColour(const Colour& colour) {
  return {colour.red / 255.0, colour.green / 255.0, colour.blue / 255.0, 1.0};
}

void PaintBackground(GtkWindow* window, const Colour& colour) {
  const OwnedObject<GtkCssProvider> css(gtk_css_provider_new());
  const std::string rule =
      fmt::format("window {{ background-color: rgb({}, {}, {}); }}", colour.red, colour.green, colour.blue);
  gtk_css_provider_load_from_data(css.get(), rule.c_str(), -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(GTK_WIDGET(window)),
                                 GTK_STYLE_PROVIDER(css.get()), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

// Before the window exists: GTK reads the program name and class when it creates the native window.
void NameProgram(const std::string& applicationId) {
  if (applicationId.empty()) return;
  g_set_prgname(applicationId.c_str());
  gdk_set_program_class(applicationId.c_str());
  gtk_window_set_default_icon_name(applicationId.c_str());
}

GtkWindow* NewWindow(const WindowOptions& options) {
  NameProgram(options.applicationId);
  GtkWindow* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(window, options.title.c_str());
  gtk_window_set_default_size(window, options.width, options.height);
  PaintBackground(window, options.background);
  return window;
}

// The page's layers are painted once and then only moved and faded by the compositor. Where GL runs in
// software (no GPU, as in most virtual machines and remote desktops), painting them with software GL
// costs the web process some 45 MiB and delays the first frame, so the processor paints them; on a
// real GPU WebKit's own choice stands. The web process reads the choice from the environment it
// inherits; a choice the user made in the environment stays.
WebKitWebContext* NewWebContext() {
  if (PaintOnCpu(ReadGraphicsFacts())) g_setenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1", FALSE);
  return webkit_web_context_new();
}

OwnedObject<WebKitSettings> NewSettings() {
  OwnedObject<WebKitSettings> settings(webkit_settings_new());
#ifdef MIRELOUI_DEVELOPER_TOOLS
  webkit_settings_set_enable_developer_extras(settings.get(), TRUE);
#endif
  return settings;
}

WebKitWebView* NewView(WebKitWebContext* webContext, bool automated) {
  const OwnedObject<WebKitUserContentManager> contentManager(webkit_user_content_manager_new());
  const OwnedObject<WebKitSettings> settings = NewSettings();
  return WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", webContext, "user-content-manager",
                                      contentManager.get(), "settings", settings.get(),
                                      "is-controlled-by-automation", automated ? TRUE : FALSE, nullptr));
}

#ifndef MIRELOUI_DEVELOPER_TOOLS
gboolean NoContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer) {
  return TRUE;
}
#endif

}  // namespace

MainWindow::MainWindow(const WindowOptions& options)
    : loop_(g_main_loop_new(nullptr, FALSE)),
      window_(NewWindow(options)),
      webContext_(NewWebContext()),
      view_(NewView(webContext_.get(), AutomationRequested())),
      context_(window_, view_, [this] { Quit(); }),
      dispatcher_(options.bound, context_),
      bridge_(dispatcher_) {
  ServeEmbeddedPage(webContext_.get());
  if (AutomationRequested()) AllowAutomation(webContext_.get(), view_);
  const GdkRGBA background = OpaqueColour(options.background);
  webkit_web_view_set_background_color(view_, &background);
  bridge_.Install(webkit_web_view_get_user_content_manager(view_));
  ConfineNavigation(view_);
  TellPageAboutVisibility(window_, view_);
#ifndef MIRELOUI_DEVELOPER_TOOLS
  g_signal_connect(view_, "context-menu", G_CALLBACK(NoContextMenu), nullptr);
#endif
  g_signal_connect(view_, "close", G_CALLBACK(OnViewClose), this);
  g_signal_connect(window_, "delete-event", G_CALLBACK(OnDeleteEvent), this);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
}

MainWindow::~MainWindow() {
  gtk_widget_destroy(GTK_WIDGET(window_));
}

void MainWindow::Run() {
  webkit_web_view_load_uri(view_, kPageUrl);
  gtk_widget_show_all(GTK_WIDGET(window_));
  g_main_loop_run(loop_.get());
  gtk_widget_hide(GTK_WIDGET(window_));
  context_.CloseDialogs();
  bridge_.AnswerPendingCalls();
}

void MainWindow::Quit() {
  g_main_loop_quit(loop_.get());
}

gboolean MainWindow::OnDeleteEvent(GtkWidget*, GdkEvent*, gpointer self) {
  static_cast<MainWindow*>(self)->Quit();
  return TRUE;  // the window is destroyed after the calls still running have been answered
}

void MainWindow::OnViewClose(WebKitWebView*, gpointer self) {
  static_cast<MainWindow*>(self)->Quit();
}

}  // namespace mireloui::shell::gtk
