#pragma once
// The desktop window around the web view. One implementation per platform
// (gtk_window.cpp here); everything else in the host is platform-free.
#include <chrono>
#include <filesystem>
#include <string>

#include "commands/command.h"

namespace veldra {

struct WindowConfig {
  std::string title;
  int width = 0;
  int height = 0;
  int min_width = 0;
  int min_height = 0;
  std::filesystem::path profile_dir;  // persistent web storage (IndexedDB, localStorage)
  std::string start_url;
};

// Checks the page once it has mounted, then closes the window.
struct SelfTestOptions {
  std::string marker;        // written into the page's storage for the next run
  int timeout_seconds = 20;  // overall limit, from start-up
  std::chrono::steady_clock::time_point started;  // process start, for the mount time
};

// Initialises the toolkit; false when no graphical display can be opened.
bool InitWindowSystem(int& argc, char**& argv);

// What happens when InitWindowSystem fails: the text shown to the user,
// whether the browser preview (--serve) takes over, whether --self-test
// checks the host without the window rather than failing, whether the
// default browser is opened on the preview (a program started from a
// shortcut has no console to show an address in), and whether the
// installed browser in app mode is the window instead (window_app.h; the
// other fields then say what happens without that browser).
struct WindowlessMode {
  std::string message;
  bool serve = false;
  bool headless_self_test = false;
  bool open_browser = false;
  bool app_window = false;
};
WindowlessMode WithoutWindow();

// Opens the window, serves the asset store to it, answers the page's
// bridge calls from `commands`, and runs until the window is closed.
// With `self_test`, prints the check's report and returns its verdict.
// Returns the exit code; throws std::runtime_error when the window or its
// web view cannot be created.
int RunWindow(const WindowConfig& config, const CommandTable& commands, const SelfTestOptions* self_test);

}  // namespace veldra
