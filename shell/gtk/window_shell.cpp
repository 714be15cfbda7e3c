#include "shell/window_shell.h"

#include <gtk/gtk.h>

#include "shell/embedded_page.h"
#include "shell/gtk/main_window.h"

namespace mireloui::shell {

mirelo::Error RunWindow(const WindowOptions& options) {
  if (!gtk_init_check(nullptr, nullptr)) {
    return mirelo::Error::New(
        "cannot open the window: no graphical display is available. To use the program without a desktop, "
        "run mireloui-devserver and open the address it prints in a web browser");
  }
  if (FindPageFile("index.html") == nullptr)
    return mirelo::Error::New("the program was built without its page");
  gtk::MainWindow window(options);
  if (options.onStartup) options.onStartup(window.Context());
  window.Run();
  return {};
}

}  // namespace mireloui::shell
