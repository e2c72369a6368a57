#pragma once
// One per process, created before the window opens and handed to the
// commands that drive the Wi-Fi server.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "wifi/pages.h"
#include "wifi/state.h"
#include "wifi/state_file.h"

namespace veldra::wifi {

struct ServerThreads;  // the running server's threads (server.cpp)

struct LanProbe {
  std::string host;
  std::uint16_t port;
};

// Fixed before the first start; read by the server's threads afterwards.
struct WifiConfig {
  std::function<std::int64_t()> now_ms;            // wall clock, ms since 1970 UTC
  std::optional<std::filesystem::path> data_root;  // holds VELDRA/<package>/wifi_state.json
  ErrorReport report_error;                        // failed saves; standard error when empty
  AssetSources assets;
  std::vector<LanProbe> lan_probes;  // tried in order to find the announced address
  int io_timeout_ms = 5000;          // silence allowed while reading or writing
  int head_deadline_ms = 15000;      // whole time allowed for a request head
  std::size_t max_connections = 1000;
  std::size_t body_budget_bytes = http::kBodyBudgetBytes;  // all bodies being read at once
  int workers = 4;  // threads that build and write responses
};

// System clock, the local data base folder, the embedded asset store
// with ../dist behind it, the usual LAN gateways.
WifiConfig DefaultWifiConfig();

struct WifiRuntime {
  WifiRuntime();
  explicit WifiRuntime(WifiConfig cfg);
  ~WifiRuntime();  // stops the server and waits for its threads
  WifiRuntime(const WifiRuntime&) = delete;
  WifiRuntime& operator=(const WifiRuntime&) = delete;

  std::atomic<bool> running{false};
  std::mutex lock;  // guards state
  WifiState state;
  std::mutex large_body_parse;  // one large request body parsed at a time
  WifiConfig config;
  std::unique_ptr<ServerThreads> threads;
};

}  // namespace veldra::wifi
