#pragma once
// The window as the installed browser in app mode (Chromium here, Edge on
// Windows) on our loopback server. Platform-free: sockets and processes go
// through src/platform.
#include "commands/command.h"
#include "host/window.h"

namespace veldra {

struct AppWindowOutcome {
  int exit_code = 0;
  bool browser_missing = false;  // the user was told; the caller falls back
};

// Opens the window (or, when a host of this user already runs one, asks that
// host for a new window and returns at once), answers the page's bridge
// calls from `commands`, and returns once every window is closed. With
// `self_test`, runs the self-check in the page, closes the browser and
// returns its verdict. Throws std::runtime_error when the server or the
// browser cannot be started.
AppWindowOutcome RunAppWindow(const CommandTable& commands, const SelfTestOptions* self_test);

}  // namespace veldra
