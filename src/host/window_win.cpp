// Windows window backend: no web view of its own yet (a WebView2 backend
// would plug in here, behind window.h). Everything else of the host runs
// (--bridge-stdio, the Wi-Fi server, --self-test without the window); started
// plainly, the program says so and serves the app to a browser through the
// HTTP core.
#include <stdexcept>

#include "host/window.h"

namespace veldra {

bool InitWindowSystem(int&, char**&) { return false; }

WindowlessMode WithoutWindow() {
  return {"La fenêtre de VELDRA Ondivo n'est pas encore disponible sous Windows : l'application s'ouvre dans le "
          "navigateur de cet ordinateur (veldra-ondivo.exe --bridge-stdio donne les commandes et le serveur Wi-Fi, "
          "--self-test la vérification).",
          true, true, true};
}

int RunWindow(const WindowConfig&, const CommandTable&, const SelfTestOptions*) {
  throw std::runtime_error("fenêtre indisponible sous Windows");
}

}  // namespace veldra
