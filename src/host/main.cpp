// Entry points of the desktop host: the window (default), --app-window,
// --serve, --bridge-stdio and --self-test.
#include <charconv>
#include <chrono>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "host/bridge.h"
#include "host/file_commands.h"
#include "host/headless_self_test.h"
#include "host/serve.h"
#include "host/settings.h"
#include "host/window.h"
#include "host/window_app.h"
#include "platform/app_browser.h"
#include "platform/console.h"
#include "platform/folders.h"
#include "platform/open_default.h"
#include "platform/process.h"
#include "wifi/commands.h"
#include "wifi/runtime.h"

namespace {

enum class Mode { kWindow, kServe, kBridgeStdio, kSelfTest };

struct Options {
  Mode mode = Mode::kWindow;
  bool app_window = false;  // the browser in app mode instead of the web view
  uint16_t port = 0;
};

constexpr char kUsage[] =
    "Utilisation : veldra-ondivo [--app-window] [--self-test] | --serve [--port N] | --bridge-stdio\n"
    "  --app-window  la fenêtre dans le navigateur en mode application (chromium ici, Microsoft Edge sous Windows)\n";

std::optional<Options> ParseOptions(int argc, char** argv, std::string& error) {
  Options o;
  bool port_given = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--serve") {
      o.mode = Mode::kServe;
    } else if (a == "--bridge-stdio") {
      o.mode = Mode::kBridgeStdio;
    } else if (a == "--self-test") {
      o.mode = Mode::kSelfTest;
    } else if (a == "--app-window") {
      o.app_window = true;
    } else if (a == "--port" && i + 1 < argc) {
      const std::string_view value = argv[++i];
      uint16_t n = 0;
      const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
      if (value.empty() || ec != std::errc() || end != value.data() + value.size()) {
        error = "port invalide : " + std::string(value);
        return std::nullopt;
      }
      o.port = n;
      port_given = true;
    } else {
      error = "option inconnue : " + std::string(a);
      return std::nullopt;
    }
  }
  if (port_given && o.mode != Mode::kServe) {
    error = "--port ne s'emploie qu'avec --serve";
    return std::nullopt;
  }
  if (o.app_window && o.mode != Mode::kWindow && o.mode != Mode::kSelfTest) {
    error = "--app-window ne s'emploie que seul ou avec --self-test";
    return std::nullopt;
  }
  return o;
}

veldra::WindowConfig MainWindowConfig() {
  namespace s = veldra::settings;
  veldra::WindowConfig c;
  c.title = std::string(s::kWindowTitle);
  c.width = s::kWindowWidth;
  c.height = s::kWindowHeight;
  c.min_width = s::kWindowMinWidth;
  c.min_height = s::kWindowMinHeight;
  c.profile_dir = veldra::platform::AppDataDir();
  c.start_url = std::string(s::kStartUrl);
  return c;
}

std::string NewMarker() {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
  return "autotest-" + std::to_string(ms) + "-" + std::to_string(veldra::platform::ProcessId());
}

void OpenInBrowser(const std::string& url) {
  if (const auto error = veldra::platform::OpenWithDefaultProgram(url)) {
    std::cerr << "Impossible d'ouvrir le navigateur sur " << url << " : " << *error << "\n";
  }
}

// Serves on the fixed port and opens the default browser on it. When the port
// is taken, a copy started earlier is most likely serving it: the browser is
// opened on that one instead of starting a second host.
int ServeInBrowser() {
  try {
    return veldra::RunServe(veldra::kWindowlessPort, OpenInBrowser);
  } catch (const std::runtime_error& e) {
    std::cerr << e.what() << "\n";
    OpenInBrowser("http://127.0.0.1:" + std::to_string(veldra::kWindowlessPort) + "/");
    return 0;
  }
}

int RunInAppWindow(const veldra::CommandTable& commands, bool checking,
                   std::chrono::steady_clock::time_point started) {
  veldra::SelfTestOptions self_test;
  self_test.marker = NewMarker();
  self_test.started = started;
  const veldra::AppWindowOutcome outcome = veldra::RunAppWindow(commands, checking ? &self_test : nullptr);
  // Without the browser, the browser preview on its fixed port is what is
  // left (the self-test fails instead).
  if (outcome.browser_missing && !checking) return ServeInBrowser();
  return outcome.exit_code;
}

int Run(int argc, char** argv, const Options& options, std::chrono::steady_clock::time_point started) {
  // One runtime per process, before any window, handed to the commands.
  veldra::wifi::WifiRuntime runtime;
  veldra::CommandTable commands;
  veldra::AddFileCommands(commands, veldra::platform::OpenWithDefaultProgram);
  veldra::wifi::AddWifiCommands(commands, runtime);

  if (options.app_window) return RunInAppWindow(commands, options.mode == Mode::kSelfTest, started);
  switch (options.mode) {
    case Mode::kBridgeStdio:
      veldra::platform::UseBinaryStandardStreams();
      return veldra::RunBridgeStdio(commands, std::cin, std::cout);
    case Mode::kServe:
      return veldra::RunServe(options.port);
    case Mode::kSelfTest: {
      if (!veldra::InitWindowSystem(argc, argv)) {
        const veldra::WindowlessMode without = veldra::WithoutWindow();
        // The browser's window is checked where it is installed; elsewhere
        // (a machine without Edge, the setup test under Wine) the host is
        // checked without a window rather than a box waiting for a click.
        if (without.app_window && veldra::platform::FindAppBrowser()) return RunInAppWindow(commands, true, started);
        if (!without.headless_self_test) throw std::runtime_error("aucun affichage graphique disponible");
        return veldra::RunHeadlessSelfTest(std::cout, std::cerr);
      }
      veldra::SelfTestOptions self_test;
      self_test.marker = NewMarker();
      self_test.started = started;
      return veldra::RunWindow(MainWindowConfig(), commands, &self_test);
    }
    case Mode::kWindow:
      if (!veldra::InitWindowSystem(argc, argv)) {
        const veldra::WindowlessMode without = veldra::WithoutWindow();
        if (without.app_window) return RunInAppWindow(commands, false, started);
        std::cerr << without.message << "\n";
        if (!without.serve) return 1;
        if (without.open_browser) return ServeInBrowser();
        return veldra::RunServe(options.port);
      }
      return veldra::RunWindow(MainWindowConfig(), commands, nullptr);
  }
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const auto started = std::chrono::steady_clock::now();
  veldra::platform::UseParentConsole();
  veldra::platform::UseUtf8Console();
  std::string error;
  const auto options = ParseOptions(argc, argv, error);
  if (!options) {
    std::cerr << error << "\n" << kUsage;
    return 2;
  }
  try {
    return Run(argc, argv, *options, started);
  } catch (const std::exception& e) {
    std::cerr << veldra::settings::kStartupError << " : " << e.what() << "\n";
    return 1;
  }
}
