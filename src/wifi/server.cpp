#include "wifi/server.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <system_error>
#include <thread>

#include "platform/folders.h"
#include "platform/socket.h"
#include "wifi/router.h"
#include "wifi/state_file.h"
#include "wifi/values.h"

namespace veldra::wifi {

namespace {

using platform::Socket;
using SteadyClock = std::chrono::steady_clock;

// How a connection moves: its head and body are read by the poll loop (so an
// idle or trickling peer costs a descriptor and a buffer, never a thread), a
// worker builds the response, and whatever the worker could not write at once
// goes back to the poll loop.
enum class Phase { kHead, kBody, kWrite };

struct Conn {
  Socket sock;
  Phase phase = Phase::kHead;
  std::string in;
  std::size_t head_end = 0;
  RequestHead head;
  std::string out;
  std::size_t out_done = 0;
  SteadyClock::time_point opened;
  SteadyClock::time_point body_started;
  SteadyClock::time_point last_io;
};

class Server;

}  // namespace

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

class Server {
 public:
  Server(WifiRuntime& rt, Socket listener, platform::WakePipe wake, std::uint64_t epoch)
      : rt_(rt), listener_(std::move(listener)), wake_(std::move(wake)), epoch_(epoch) {
    std::size_t fd_room = platform::OpenFileLimit();
    fd_room = fd_room > 96 ? fd_room - 64 : 32;
    max_conns_ = std::max<std::size_t>(1, std::min(rt.config.max_connections, fd_room));
  }

  void StartWorkers() {
    for (int i = 0; i < rt_.config.workers; ++i) {
      try {
        workers_.emplace_back([this] { WorkerLoop(); });
      } catch (const std::system_error&) {
        break;  // fewer workers; with none the poll loop answers by itself
      }
    }
  }

  void Run() {
    std::vector<platform::PollEntry> fds;
    for (;;) {
      bool shutdown = rt_.threads->shutdown.load();
      bool live = !shutdown && rt_.running.load() && rt_.threads->epoch.load() == epoch_;
      if (!live && listener_.valid()) listener_.Close();
      if (shutdown) break;
      TakeHandedBack();
      if (!live && conns_.empty() && in_flight_.load() == 0 && HandedBackEmpty()) break;

      fds.clear();
      fds.push_back({wake_.read_end.fd(), platform::kPollIn, 0});
      std::size_t base = 1;
      if (listener_.valid()) {
        fds.push_back({listener_.fd(), platform::kPollIn, 0});
        base = 2;
      }
      for (const auto& c : conns_) {
        fds.push_back({c->sock.fd(), c->phase == Phase::kWrite ? platform::kPollOut : platform::kPollIn, 0});
      }
      // 30 ms bounds how long a stop takes to close the listener.
      if (platform::PollSockets(fds, 30) < 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        continue;
      }
      if (fds[0].revents) platform::DrainWake(wake_);
      std::size_t count = conns_.size();
      for (std::size_t i = 0; i < count; ++i) {
        if (fds[base + i].revents) Service(*conns_[i]);
      }
      if (base == 2 && (fds[1].revents & platform::kPollIn)) AcceptPending();
      ExpireDeadlines();
      std::erase_if(conns_, [](const std::unique_ptr<Conn>& c) { return !c->sock.valid(); });
    }
    conns_.clear();
    {
      std::lock_guard<std::mutex> hold(queue_mutex_);
      stop_workers_ = true;
    }
    queue_cv_.notify_all();
    for (auto& w : workers_) w.join();
  }

 private:
  std::size_t OpenCount() const { return conns_.size() + in_flight_.load(); }

  // Drops the connection that has waited longest for its head, to make room.
  bool EvictOldestWaiting() {
    for (auto& c : conns_) {
      if (c->sock.valid() && c->phase == Phase::kHead) {
        c->sock.Close();
        return true;
      }
    }
    return false;
  }

  void AcceptPending() {
    for (int i = 0; i < 64; ++i) {
      int err = 0;
      Socket s = platform::AcceptConnection(listener_, &err);
      if (s.valid()) {
        if (OpenCount() >= max_conns_ && !EvictOldestWaiting()) continue;  // s closes
        auto c = std::make_unique<Conn>();
        c->sock = std::move(s);
        c->opened = c->last_io = SteadyClock::now();
        conns_.push_back(std::move(c));
        continue;
      }
      if (err == EAGAIN) return;
      if (err == ECONNABORTED || err == EPROTO) continue;
      if ((err == EMFILE || err == ENFILE) && EvictOldestWaiting()) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(60));
      return;
    }
  }

  bool BodyComplete(const Conn& c) const { return c.in.size() - c.head_end >= c.head.content_length; }

  void Service(Conn& c) {
    if (!c.sock.valid()) return;
    if (c.phase == Phase::kWrite) {
      WriteSome(c);
      return;
    }
    char buf[kChunkBytes];
    for (int round = 0; round < 16; ++round) {
      std::size_t want = kChunkBytes;
      if (c.phase == Phase::kBody) {
        want = std::min(want, c.head.content_length - (c.in.size() - c.head_end));
      }
      platform::IoResult r = platform::ReceiveSome(c.sock, buf, want);
      if (r.n < 0 && r.err == EAGAIN) return;
      if (r.n <= 0) {
        // Closed or failed: a head is lost, a body is taken as it is.
        if (c.phase == Phase::kHead) {
          c.sock.Close();
        } else {
          Dispatch(c);
        }
        return;
      }
      c.last_io = SteadyClock::now();
      std::size_t before = c.in.size();
      c.in.append(buf, static_cast<std::size_t>(r.n));
      if (c.phase == Phase::kHead) {
        std::size_t end = FindHeadEnd(c.in, before >= 3 ? before - 3 : 0);
        if (end == std::string::npos) {
          if (c.in.size() > kMaxHeadBytes) c.sock.Close();
          if (!c.sock.valid()) return;
          continue;
        }
        auto head = ParseHead(std::string_view(c.in).substr(0, end));
        if (!head) {
          c.sock.Close();
          return;
        }
        c.head = std::move(*head);
        c.head_end = end;
        c.phase = Phase::kBody;
        c.body_started = c.last_io;
      }
      if (BodyComplete(c)) {
        Dispatch(c);
        return;
      }
    }
  }

  void WriteSome(Conn& c) {
    while (c.out_done < c.out.size()) {
      platform::IoResult r = platform::SendSome(c.sock, c.out.data() + c.out_done, c.out.size() - c.out_done);
      if (r.n < 0 && r.err == EAGAIN) return;
      if (r.n <= 0) {
        c.sock.Close();
        return;
      }
      c.out_done += static_cast<std::size_t>(r.n);
      c.last_io = SteadyClock::now();
    }
    platform::DiscardPending(c.sock);
    c.sock.Close();
  }

  void ExpireDeadlines() {
    auto now = SteadyClock::now();
    auto io = std::chrono::milliseconds(rt_.config.io_timeout_ms);
    auto whole = std::chrono::milliseconds(rt_.config.head_deadline_ms);
    for (auto& c : conns_) {
      if (!c->sock.valid()) continue;
      switch (c->phase) {
        case Phase::kHead:
          if (now - c->opened > whole || now - c->last_io > io) c->sock.Close();
          break;
        case Phase::kBody:
          // A body cut short by a silent peer is used as it is.
          if (now - c->body_started > whole || now - c->last_io > io) Dispatch(*c);
          break;
        case Phase::kWrite:
          if (now - c->last_io > io) c->sock.Close();
          break;
      }
    }
  }

  // Hands a fully read request to a worker; the slot in conns_ is left with
  // an invalid socket and removed at the end of the round.
  void Dispatch(Conn& c) {
    auto job = std::make_unique<Conn>(std::move(c));
    c.sock = Socket();
    in_flight_.fetch_add(1);
    if (workers_.empty()) {
      Answer(std::move(job));
      return;
    }
    {
      std::lock_guard<std::mutex> hold(queue_mutex_);
      queue_.push_back(std::move(job));
    }
    queue_cv_.notify_one();
  }

  void WorkerLoop() {
    for (;;) {
      std::unique_ptr<Conn> job;
      {
        std::unique_lock<std::mutex> hold(queue_mutex_);
        queue_cv_.wait(hold, [this] { return stop_workers_ || !queue_.empty(); });
        if (queue_.empty()) return;
        job = std::move(queue_.front());
        queue_.pop_front();
      }
      Answer(std::move(job));
    }
  }

  void Answer(std::unique_ptr<Conn> c) {
    Response response;
    try {
      Request req = MakeRequest(std::move(c->head), std::string_view(c->in).substr(c->head_end));
      c->in = std::string();
      response = HandleRequest(rt_, req);
    } catch (...) {
      // A request must never take the process down.
      response = Response{500, kTextType, "Internal Server Error"};
    }
    try {
      c->out = SerializeResponse(response);
    } catch (...) {
      c->out.clear();
    }
    response = Response();
    if (c->out.empty()) {
      c->sock.Close();
    } else {
      c->phase = Phase::kWrite;
      c->last_io = SteadyClock::now();
      WriteSome(*c);
    }
    if (c->sock.valid()) {
      {
        std::lock_guard<std::mutex> hold(back_mutex_);
        handed_back_.push_back(std::move(c));
      }
      platform::Wake(wake_);
    }
    in_flight_.fetch_sub(1);
  }

  void TakeHandedBack() {
    std::lock_guard<std::mutex> hold(back_mutex_);
    for (auto& c : handed_back_) conns_.push_back(std::move(c));
    handed_back_.clear();
  }

  bool HandedBackEmpty() {
    std::lock_guard<std::mutex> hold(back_mutex_);
    return handed_back_.empty();
  }

  WifiRuntime& rt_;
  Socket listener_;
  platform::WakePipe wake_;
  const std::uint64_t epoch_;
  std::size_t max_conns_ = 1000;
  std::vector<std::unique_ptr<Conn>> conns_;  // oldest first

  std::vector<std::thread> workers_;
  std::mutex queue_mutex_;
  std::condition_variable queue_cv_;
  std::deque<std::unique_ptr<Conn>> queue_;
  bool stop_workers_ = false;
  std::atomic<std::size_t> in_flight_{0};

  std::mutex back_mutex_;
  std::vector<std::unique_ptr<Conn>> handed_back_;
};

[[noreturn]] void Fail(const char* prefix, int err) {
  throw CommandError(std::string(prefix) + platform::SystemErrorText(err));
}

}  // namespace

bool IsAnnounceable(const std::string& ip) {
  unsigned a, b, c, d;
  char extra;
  if (std::sscanf(ip.c_str(), "%u.%u.%u.%u%c", &a, &b, &c, &d, &extra) != 4) return false;
  if (a > 255 || b > 255 || c > 255 || d > 255) return false;
  if (a == 127) return false;
  if (a == 0 && b == 0 && c == 0 && d == 0) return false;
  if (a == 169 && b == 254) return false;
  return true;
}

std::string AnnouncedAddress(const std::vector<LanProbe>& probes) {
  for (const auto& p : probes) {
    auto local = platform::LocalAddressTowards(p.host, p.port);
    if (local && IsAnnounceable(*local)) return *local;
  }
  return "127.0.0.1";
}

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
  std::lock_guard<std::mutex> one_start(rt.threads->start_mutex);
  rt.threads->JoinFinished();

  Json snapshot = Json::parse(snapshot_json, nullptr, /*allow_exceptions=*/false);
  if (!snapshot.is_discarded()) {
    std::lock_guard<std::mutex> hold(rt.lock);
    ApplySnapshot(rt.state, std::move(snapshot));
    RestoreStateFile(rt.state, rt.config.data_root, rt.config.now_ms());
  }
  if (rt.running.load()) return ServerStatus(rt);

  const std::uint32_t first = port == 0 ? 47820 : port;
  const std::uint32_t bound = std::min<std::uint32_t>(first + 10, 65535);
  int err = 0;
  Socket listener;
  for (std::uint32_t p = first; p < bound && !listener.valid(); ++p) {
    listener = platform::OpenTcpListener(static_cast<std::uint16_t>(p), &err);
  }
  if (!listener.valid()) {
    listener = platform::OpenTcpListener(0, &err);
    if (!listener.valid()) Fail("Impossible d'ouvrir le port Wi-Fi local : ", err);
  }
  auto bound_port = platform::LocalPort(listener, &err);
  if (!bound_port) Fail("Adresse locale indisponible : ", err);
  if (!platform::SetNonBlocking(listener, true, &err)) Fail("Configuration socket impossible : ", err);
  auto wake = platform::OpenWakePipe(&err);
  if (!wake) Fail("Configuration socket impossible : ", err);

  std::string ip = AnnouncedAddress(rt.config.lan_probes);
  {
    std::lock_guard<std::mutex> hold(rt.lock);
    rt.state.ip = ip;
    rt.state.port = *bound_port;
  }

  std::uint64_t epoch = rt.threads->epoch.fetch_add(1) + 1;
  auto server = std::make_shared<Server>(rt, std::move(listener), std::move(*wake), epoch);
  auto finished = std::make_shared<std::atomic<bool>>(false);
  rt.running.store(true);
  try {
    std::lock_guard<std::mutex> hold(rt.threads->loops_mutex);
    rt.threads->loops.push_back({std::thread([server, finished] {
                                   server->StartWorkers();
                                   server->Run();
                                   finished->store(true);
                                 }),
                                 finished});
  } catch (const std::system_error& e) {
    rt.running.store(false);
    throw CommandError(std::string("Configuration socket impossible : ") + e.what());
  }
  return ServerStatus(rt);
}

void StopServer(WifiRuntime& rt) { rt.running.store(false); }

void ShutdownServer(WifiRuntime& rt) {
  if (!rt.threads) return;
  rt.threads->shutdown.store(true);
  rt.running.store(false);
  rt.threads->JoinAll();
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
  c.assets.embedded = [](std::string_view path) { return FindAsset(path); };
  c.assets.folder = "../dist";
  c.lan_probes = {{"192.168.1.1", 80}, {"192.168.0.1", 80}, {"192.168.137.1", 80},
                  {"192.168.43.1", 80}, {"10.0.0.1", 80},   {"172.16.0.1", 80},
                  {"8.8.8.8", 80}};
  return c;
}

WifiRuntime::WifiRuntime() : WifiRuntime(DefaultWifiConfig()) {}

WifiRuntime::WifiRuntime(WifiConfig cfg)
    : config(std::move(cfg)), threads(std::make_unique<ServerThreads>()) {
  if (!config.now_ms) config.now_ms = SystemNowMs;
}

WifiRuntime::~WifiRuntime() { ShutdownServer(*this); }

}  // namespace veldra::wifi
