#pragma once
// How the app window's browser is started: the fixed name the page lives
// under, and the argument vector. Platform-free.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veldra {

// The page's name in the browser. Its origin never depends on the port (the
// farm's data is kept per origin), and *.localhost is a secure context.
inline constexpr std::string_view kAppHostName = "ondivo.localhost";
inline constexpr std::string_view kAppOrigin = "http://ondivo.localhost";

struct AppLaunch {
  std::filesystem::path profile_dir;  // the browser's own profile
  std::uint16_t port = 0;             // our loopback server
  std::string start_path;             // e.g. "/lancement/<secret>"
  int width = 0;
  int height = 0;
  // Tests only: a remote-debugging port, and extra switches (e.g.
  // --no-sandbox when the tests run as root). Both come from environment
  // variables read by ReadLaunchTestSettings.
  std::optional<std::uint16_t> debug_port;
  std::vector<std::string> extra;
};

// The browser's arguments (not counting the program): its own profile, the
// app mode on our page, the window size, no first-run, default-browser,
// sync or password-store prompts, no proxy, and our fixed name mapped to
// 127.0.0.1:port by the host resolver rules.
std::vector<std::string> AppBrowserArguments(const AppLaunch& launch);

// VELDRA_APP_BROWSER_DEBUG_PORT (digits, 1..65535) and VELDRA_APP_BROWSER_ARGS
// (switches separated by spaces, each starting with "--"). Anything else in
// them is ignored with a message on `warning`.
void ReadLaunchTestSettings(AppLaunch& launch, std::string& warning);

// What a user reads when no browser can show the window, naming what to
// install on this system.
std::string BrowserMissingText();

}  // namespace veldra
