#include "wifi/connections.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <string>
#include <system_error>

#include "wifi/http.h"
#include "wifi/router.h"

namespace veldra::wifi {

namespace {

using platform::Socket;
using SteadyClock = std::chrono::steady_clock;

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
      platform::IoStatus status = platform::IoStatus::kOk;
      Socket s = platform::AcceptConnection(listener_, &status);
      if (s.valid()) {
        if (OpenCount() >= max_conns_ && !EvictOldestWaiting()) continue;  // s closes
        auto c = std::make_unique<Conn>();
        c->sock = std::move(s);
        c->opened = c->last_io = SteadyClock::now();
        conns_.push_back(std::move(c));
        continue;
      }
      if (status == platform::IoStatus::kWouldBlock) return;
      if (status == platform::IoStatus::kPeerGone) continue;
      if (status == platform::IoStatus::kNoDescriptors && EvictOldestWaiting()) return;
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
      if (r.status == platform::IoStatus::kWouldBlock) return;
      if (r.status != platform::IoStatus::kOk || r.n == 0) {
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
      c.in.append(buf, r.n);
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
      if (r.status == platform::IoStatus::kWouldBlock) return;
      if (r.status != platform::IoStatus::kOk || r.n == 0) {
        c.sock.Close();
        return;
      }
      c.out_done += r.n;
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

}  // namespace

void RunConnectionLoop(WifiRuntime& rt, platform::Socket listener, platform::WakePipe wake, std::uint64_t epoch) {
  Server server(rt, std::move(listener), std::move(wake), epoch);
  server.StartWorkers();
  server.Run();
}

}  // namespace veldra::wifi
