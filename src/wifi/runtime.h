#pragma once
// One per process, created before the window opens and handed to the
// commands that drive the Wi-Fi server.
#include <atomic>

namespace veldra::wifi {

struct WifiRuntime {
  std::atomic<bool> running{false};
  // The lock-guarded Wi-Fi state joins here with the server.
};

}  // namespace veldra::wifi
