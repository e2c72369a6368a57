// Windows window backend: no web view of its own (a WebView2 backend would
// plug in here, behind window.h). The window is Microsoft Edge in app mode
// on the host's loopback page (window_app.h); without Edge the user is told
// so and the default browser gets the browser preview, and --self-test
// checks the host without a window.
#include <stdexcept>

#include "host/window.h"

namespace veldra {

bool InitWindowSystem(int&, char**&) { return false; }

WindowlessMode WithoutWindow() {
  return {"La fenêtre de VELDRA Ondivo s'ouvre dans Microsoft Edge.", true, true, true, true};
}

int RunWindow(const WindowConfig&, const CommandTable&, const SelfTestOptions*) {
  throw std::runtime_error("fenêtre indisponible sous Windows");
}

}  // namespace veldra
