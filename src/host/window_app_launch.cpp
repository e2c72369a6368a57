/*
 * Builds the browser's command line from an AppLaunch, and fills that AppLaunch's test-only fields
 * from two environment variables. RunAppWindow calls ReadLaunchTestSettings once and
 * AppBrowserArguments for each window, so every window gets the same switches and only start_path
 * differs.
 */
#include "host/window_app_launch.h"

#include <charconv>
#include <cstdlib>

namespace veldra {

std::vector<std::string> AppBrowserArguments(const AppLaunch& launch) {
  const std::string port = std::to_string(launch.port);
  // The launch path is appended to the fixed origin, so each window opens its own single-use
  // launch URL.
  std::vector<std::string> args = {
      "--user-data-dir=" + launch.profile_dir.string(),
      "--app=" + std::string(kAppOrigin) + launch.start_path,
      "--window-size=" + std::to_string(launch.width) + "," + std::to_string(launch.height),
      // A port in the replacement is kept: the page's origin stays
      // http://ondivo.localhost whatever port we got.
      "--host-resolver-rules=MAP " + std::string(kAppHostName) + " 127.0.0.1:" + port,
      // Our name must never go to a proxy set for the user's browsing.
      "--no-proxy-server",
      "--no-first-run",
      "--no-default-browser-check",
      "--disable-sync",
      "--disable-background-networking",
      "--disable-component-update",
      "--password-store=basic",
  };
  if (launch.debug_port) args.push_back("--remote-debugging-port=" + std::to_string(*launch.debug_port));
  // Test switches come after all fixed ones.
  args.insert(args.end(), launch.extra.begin(), launch.extra.end());
  return args;
}

void ReadLaunchTestSettings(AppLaunch& launch, std::string& warning) {
  if (const char* v = std::getenv("VELDRA_APP_BROWSER_DEBUG_PORT"); v != nullptr && *v != '\0') {
    const std::string_view text(v);
    unsigned port = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
    // The whole text must be digits in range. "9222x" stops parsing early and "0" is below 1, so
    // both are warned about and ignored.
    if (ec == std::errc() && end == text.data() + text.size() && port >= 1 && port <= 65535) {
      launch.debug_port = static_cast<std::uint16_t>(port);
    } else {
      warning += "VELDRA_APP_BROWSER_DEBUG_PORT ignoré : " + std::string(text) + "\n";
    }
  }
  // Unlike the debug port, an empty value is read here and simply adds nothing.
  if (const char* v = std::getenv("VELDRA_APP_BROWSER_ARGS"); v != nullptr) {
    std::string_view rest(v);
    while (!rest.empty()) {
      // Words are split on single spaces, and runs of spaces give empty words, which are skipped.
      // For example, "--no-sandbox  x" adds --no-sandbox and warns about x.
      const std::size_t space = rest.find(' ');
      const std::string_view word = rest.substr(0, space);
      rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
      if (word.empty()) continue;
      if (word.rfind("--", 0) == 0) {
        launch.extra.emplace_back(word);
      } else {
        warning += "VELDRA_APP_BROWSER_ARGS : argument ignoré : " + std::string(word) + "\n";
      }
    }
  }
}

// The text is chosen by build platform, because the window's browser differs by platform.
std::string BrowserMissingText() {
#if defined(_WIN32)
  return "La fenêtre de VELDRA Ondivo s'ouvre dans Microsoft Edge, introuvable sur cet ordinateur. Installez "
         "Microsoft Edge (microsoft.com/edge) puis relancez VELDRA Ondivo. En attendant, l'application s'ouvre "
         "dans votre navigateur habituel, sans l'enregistrement de fichiers ni le partage Wi-Fi.";
#else
  return "La fenêtre de VELDRA Ondivo s'ouvre dans le navigateur chromium, introuvable sur cet ordinateur. "
         "Installez le paquet « chromium » (sudo apt install chromium) puis relancez VELDRA Ondivo. En attendant, "
         "l'application s'ouvre dans votre navigateur habituel, sans l'enregistrement de fichiers ni le partage "
         "Wi-Fi.";
#endif
}

}  // namespace veldra
