/*
 * Starts, reports on and stops the LAN server. StartServer applies the snapshot, binds a listener,
 * picks an address to announce and launches one connection-loop thread tagged with a new epoch.
 * Each loop serves through http::Serve with HandleRequest as its handler. It stops accepting once
 * running is false or a newer epoch exists, and ShutdownServer also makes it abandon what it
 * holds. rt.lock guards state, start_mutex serializes starts, and loops whose finished flag is set
 * are joined at the next start or at shutdown.
 */
#include "wifi/server.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <system_error>
#include <thread>

#include "common/json.h"
#include "http/server.h"
#include "platform/folders.h"
#include "platform/memory.h"
#include "platform/socket.h"
#include "wifi/body_json.h"
#include "wifi/router.h"
#include "wifi/state_file.h"

namespace veldra::wifi {

// The loops started by StartServer; each runs until its epoch is over.
struct ServerThreads {
  struct Loop {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> finished;
  };
  std::mutex start_mutex;  // one start at a time
  std::mutex loops_mutex;
  std::vector<Loop> loops;
  std::atomic<std::uint64_t> epoch{0};
  std::atomic<bool> shutdown{false};

  // Joins only loops that have already returned, so it never blocks on one still serving. Each
  // start calls it to reap loops left over from StopServer.
  void JoinFinished() {
    std::lock_guard<std::mutex> hold(loops_mutex);
    for (auto it = loops.begin(); it != loops.end();) {
      if (it->finished->load()) {
        it->thread.join();
        it = loops.erase(it);
      } else {
        ++it;
      }
    }
  }
  // The list is swapped out first so the joins happen without loops_mutex held.
  void JoinAll() {
    std::vector<Loop> all;
    {
      std::lock_guard<std::mutex> hold(loops_mutex);
      all.swap(loops);
    }
    for (auto& l : all) l.thread.join();
  }
};

namespace {

using platform::Socket;

// Moves the configured limits into the HTTP core's form, with LAN framing and the JSON 413 body
// sent when a body would not fit the shared budget.
http::Limits LanLimits(const WifiConfig& c) {
  http::Limits limits;
  limits.framing = http::Framing::kLanProtocol;
  limits.io_timeout_ms = c.io_timeout_ms;
  limits.head_deadline_ms = c.head_deadline_ms;
  limits.max_connections = c.max_connections;
  limits.body_budget_bytes = c.body_budget_bytes;
  limits.workers = c.workers;
  Json body = Json::object();
  body["ok"] = false;
  body["erreur"] = "L'appareil maître reçoit trop de données à la fois. Réessayez dans un instant.";
  limits.budget_refusal = {413, kJsonType, DumpJson(body)};
  return limits;
}

// Serves while the runtime is running with this epoch, then closes the
// listener, finishes the connections it holds and returns (at once when the
// runtime shuts down).
void RunConnectionLoop(WifiRuntime& rt, Socket listener, std::uint64_t epoch) {
  const http::Limits limits = LanLimits(rt.config);
  const http::Handler handler = [&rt](const Request& req) { return HandleRequest(rt, req); };
  http::Lifetime lifetime;
  // A later StartServer bumps the epoch, so this loop stops accepting even if running has been set
  // true again.
  lifetime.accepting = [&rt, epoch] { return rt.running.load() && rt.threads->epoch.load() == epoch; };
  // On shutdown the loop returns without finishing its connections, unlike after a stop.
  lifetime.abandon = [&rt] { return rt.threads->shutdown.load(); };
  http::Serve(std::move(listener), limits, handler, lifetime);
}

[[noreturn]] void Fail(const char* prefix, const platform::IoError& err) {
  throw CommandError(std::string(prefix) + err.text);
}

}  // namespace

bool IsAnnounceable(const std::string& ip) {
  unsigned a, b, c, d;
  char extra;
  if (std::sscanf(ip.c_str(), "%u.%u.%u.%u%c", &a, &b, &c, &d, &extra) != 4) return false;
  if (a > 255 || b > 255 || c > 255 || d > 255) return false;
  // Loopback, the all-zero address and 169.254 link-local are refused; any other parsed address
  // passes.
  if (a == 127) return false;
  if (a == 0 && b == 0 && c == 0 && d == 0) return false;
  if (a == 169 && b == 254) return false;
  return true;
}

// Probes are tried in order and the first announceable local address wins; if none is found,
// loopback is announced.
std::string AnnouncedAddress(const std::vector<LanProbe>& probes) {
  for (const auto& p : probes) {
    auto local = platform::LocalAddressTowards(p.host, p.port);
    if (local && IsAnnounceable(*local)) return *local;
  }
  return "127.0.0.1";
}

// Takes rt.lock itself, so a caller must not already hold it.
Json ServerStatus(WifiRuntime& rt) {
  std::lock_guard<std::mutex> hold(rt.lock);
  bool actif = rt.running.load();
  Json s = Json::object();
  s["actif"] = actif;
  s["ip"] = rt.state.ip;
  s["port"] = rt.state.port;
  s["url_base"] = actif ? "http://" + rt.state.ip + ":" + std::to_string(rt.state.port) : std::string();
  s["sessions"] = ActiveSessions(rt.state, rt.config.now_ms());
  s["revision"] = rt.state.revision;
  return s;
}

Json StartServer(WifiRuntime& rt, std::uint16_t port, const std::string& snapshot_json) {
  // Also keeps two concurrent starts from both seeing running false and binding two listeners.
  std::lock_guard<std::mutex> one_start(rt.threads->start_mutex);
  rt.threads->JoinFinished();

  // A snapshot that is not JSON is skipped; one nested too deep is refused
  // before anything changes.
  ParsedJson snapshot = ParseSnapshot(snapshot_json);
  if (snapshot.too_deep) throw CommandError(kSnapshotTooDeep);
  // The snapshot and state file are applied even when the server is already running; only the
  // listener setup below is skipped.
  if (snapshot.value) {
    std::lock_guard<std::mutex> hold(rt.lock);
    ApplySnapshot(rt.state, std::move(*snapshot.value));
    RestoreStateFile(rt.state, rt.config.data_root, rt.config.now_ms());
  }
  platform::TuneAllocatorForLargeBuffers();
  if (rt.running.load()) return ServerStatus(rt);

  // For example, port 0 tries 47820 through 47829, while port 65530 tries only up to 65534,
  // because bound is capped at 65535 and excluded.
  const std::uint32_t first = port == 0 ? 47820 : port;
  const std::uint32_t bound = std::min<std::uint32_t>(first + 10, 65535);
  platform::IoError err;
  Socket listener;
  for (std::uint32_t p = first; p < bound && !listener.valid(); ++p) {
    listener = platform::OpenTcpListener(static_cast<std::uint16_t>(p), &err);
  }
  if (!listener.valid()) {
    // When every tried port fails, port 0 is requested, and LocalPort below reads back the port
    // actually bound.
    listener = platform::OpenTcpListener(0, &err);
    if (!listener.valid()) Fail("Impossible d'ouvrir le port Wi-Fi local : ", err);
  }
  auto bound_port = platform::LocalPort(listener, &err);
  if (!bound_port) Fail("Adresse locale indisponible : ", err);
  if (!platform::SetNonBlocking(listener, true, &err)) Fail("Configuration socket impossible : ", err);

  std::string ip = AnnouncedAddress(rt.config.lan_probes);
  {
    std::lock_guard<std::mutex> hold(rt.lock);
    rt.state.ip = ip;
    rt.state.port = *bound_port;
  }

  // fetch_add returns the previous value, so this loop gets a fresh epoch and every older loop's
  // accepting test turns false.
  std::uint64_t epoch = rt.threads->epoch.fetch_add(1) + 1;
  auto finished = std::make_shared<std::atomic<bool>>(false);
  // Shared so that a thread that cannot be created leaves them closed here.
  auto sockets = std::make_shared<Socket>(std::move(listener));
  // Set before the thread starts so its first accepting check passes; it is taken back if the
  // thread cannot be created.
  rt.running.store(true);
  try {
    std::lock_guard<std::mutex> hold(rt.threads->loops_mutex);
    rt.threads->loops.push_back({std::thread([&rt, sockets, finished, epoch] {
                                   RunConnectionLoop(rt, std::move(*sockets), epoch);
                                   // Set only after the loop returns, which tells JoinFinished
                                   // that joining will not block.
                                   finished->store(true);
                                 }),
                                 finished});
  } catch (const std::system_error& e) {
    rt.running.store(false);
    throw CommandError(std::string("Configuration socket impossible : ") + e.what());
  }
  return ServerStatus(rt);
}

// Only clears the flag: the loop stops accepting, finishes its connections, and is joined at the
// next start or at shutdown.
void StopServer(WifiRuntime& rt) { rt.running.store(false); }

void ShutdownServer(WifiRuntime& rt) {
  if (!rt.threads) return;
  rt.threads->shutdown.store(true);
  rt.running.store(false);
  rt.threads->JoinAll();
  // Reset after the joins so that the loop of a later StartServer is not abandoned at once.
  rt.threads->shutdown.store(false);
}

static std::int64_t SystemNowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

WifiConfig DefaultWifiConfig() {
  WifiConfig c;
  c.now_ms = SystemNowMs;
  c.data_root = platform::LocalDataBase();
  c.assets = EmbeddedAssets();
  c.assets.folder = "../dist";
  c.lan_probes = {{"192.168.1.1", 80}, {"192.168.0.1", 80}, {"192.168.137.1", 80},
                  {"192.168.43.1", 80}, {"10.0.0.1", 80},   {"172.16.0.1", 80},
                  {"8.8.8.8", 80}};
  return c;
}

WifiRuntime::WifiRuntime() : WifiRuntime(DefaultWifiConfig()) {}

WifiRuntime::WifiRuntime(WifiConfig cfg)
    : config(std::move(cfg)), threads(std::make_unique<ServerThreads>()) {
  // A config given without a clock still gets the system clock, because status and API calls read
  // now_ms.
  if (!config.now_ms) config.now_ms = SystemNowMs;
}

// Joins every loop, so no thread outlives the runtime its handler references.
WifiRuntime::~WifiRuntime() { ShutdownServer(*this); }

}  // namespace veldra::wifi
