// Windows: the WebView2 window is not built yet. Everything else of the
// host runs (--bridge-stdio, the Wi-Fi server, --self-test without the
// window); started plainly, the program says so.
#include <stdexcept>

#include "main/window.h"

namespace veldra {

bool InitWindowSystem(int&, char**&) { return false; }

WindowlessMode WithoutWindow() {
  return {"La fenêtre de VELDRA Ondivo n'est pas encore disponible sous Windows : l'application est servie pour un "
          "navigateur sur cet ordinateur (veldra-ondivo.exe --bridge-stdio donne les commandes et le serveur Wi-Fi, "
          "--self-test la vérification).",
          true, true};
}

int RunWindow(const WindowConfig&, const CommandTable&, const SelfTestOptions*) {
  throw std::runtime_error("fenêtre indisponible sous Windows");
}

}  // namespace veldra
