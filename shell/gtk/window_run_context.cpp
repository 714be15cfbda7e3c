#include "shell/gtk/window_run_context.h"

#include <future>

#include "shell/gtk/main_thread.h"
#include "shell/gtk/navigation.h"

namespace mireloui::shell::gtk {

mirelo::Result<std::string> WindowRunContext::OpenFileDialog(const FileDialogOptions& options) {
  std::promise<mirelo::Result<std::string>> chosen;
  std::future<mirelo::Result<std::string>> answer = chosen.get_future();
  RunOnMainThread([this, &options, &chosen] {
    dialogs_.Open(options,
                  [&chosen](mirelo::Result<std::string> result) { chosen.set_value(std::move(result)); });
  });
  // The dialog always answers: by the user, or as cancelled when the window closes.
  return answer.get();
}

mirelo::Error WindowRunContext::BrowserOpenURL(const std::string& url) {
  std::promise<mirelo::Error> opened;
  std::future<mirelo::Error> answer = opened.get_future();
  RunOnMainThread([&url, &opened] { opened.set_value(OpenInDefaultBrowser(url.c_str())); });
  return answer.get();
}

void WindowRunContext::Quit() {
  RunOnMainThread(quit_);
}

void WindowRunContext::PostEvent(const std::string& eventJson) {
  // JSON is a JavaScript expression, so the event goes in as it is; a page that does not listen
  // (an older one) has no such function and the call does nothing.
  std::string script = "window.__mireloEvent && window.__mireloEvent(" + eventJson + ")";
  // The reference keeps the view alive until the script is handed over, even if the window closes.
  g_object_ref(view_);
  RunOnMainThread([view = view_, script = std::move(script)] {
    webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                        nullptr);
    g_object_unref(view);
  });
}

}  // namespace mireloui::shell::gtk
