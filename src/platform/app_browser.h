#pragma once
// The installed browser that shows the app window, started as a child
// process with its own profile, and the message a user sees when it is
// missing.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace veldra::platform {

// The browser able to open an app window. The environment variable
// VELDRA_APP_BROWSER names one explicitly (tests, unusual installs). On
// Windows: Microsoft Edge, found through the registry's App Paths entry for
// msedge.exe (per user, then machine), then its usual install folders under
// Program Files (x86), Program Files and the user's local programs. Elsewhere:
// chromium, then chromium-browser, on PATH. Nothing when none is found.
std::optional<std::filesystem::path> FindAppBrowser();

// A child process started with an argument vector (no shell, no quoting
// surprises on Windows).
struct ChildProcess {
  std::uint64_t id = 0;      // process id
  std::uintptr_t handle = 0; // the process handle on Windows; unused elsewhere
};

// Starts `program` with `arguments` (not counting the program itself).
// Nothing, with the system's error text in `error`, when it cannot start.
std::optional<ChildProcess> StartChild(const std::filesystem::path& program,
                                       const std::vector<std::string>& arguments, std::string& error);

// Waits until the child ends and returns its exit code (-1 when it was
// killed by a signal or cannot be waited for). Releases the child.
int WaitChild(ChildProcess& child);

// The same wait without releasing the child: until ReleaseChild, its id or
// handle cannot be reused by another process, so a StopChild racing with
// the end stays harmless.
int AwaitChild(const ChildProcess& child);
void ReleaseChild(ChildProcess& child);

// Asks the child to end (terminates it on Windows) without waiting.
void StopChild(const ChildProcess& child);

// A message a user must see although the program has no console: a message
// box on Windows, standard error elsewhere.
void ShowErrorMessage(const std::string& title, const std::string& text);

}  // namespace veldra::platform
