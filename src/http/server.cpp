#include "http/server.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/memory.h"

namespace veldra::http {

namespace {

using platform::IoStatus;
using platform::Socket;
using SteadyClock = std::chrono::steady_clock;

// Bodies at least this large hand their memory back to the system once
// answered (the parsed value may have taken many times their size).
constexpr std::size_t kLargeBodyBytes = 1u << 20;

// The bytes of every body being read, against one limit.
class BodyBudget {
 public:
  explicit BodyBudget(std::size_t limit) : limit_(limit) {}
  bool TryTake(std::size_t n) {
    std::size_t used = used_.load();
    do {
      if (n > limit_ - std::min(used, limit_)) return false;
    } while (!used_.compare_exchange_weak(used, used + n));
    return true;
  }
  void Give(std::size_t n) { used_.fetch_sub(n); }

 private:
  const std::size_t limit_;
  std::atomic<std::size_t> used_{0};
};

// A body's share of the budget, given back when the request is done with
// (answered, or dropped with its connection).
class Reservation {
 public:
  Reservation() = default;
  Reservation(BodyBudget* budget, std::size_t bytes) : budget_(budget), bytes_(bytes) {}
  Reservation(Reservation&& o) noexcept : budget_(o.budget_), bytes_(o.bytes_) { o.budget_ = nullptr; }
  Reservation& operator=(Reservation&& o) noexcept {
    if (this != &o) {
      Release();
      budget_ = o.budget_;
      bytes_ = o.bytes_;
      o.budget_ = nullptr;
    }
    return *this;
  }
  ~Reservation() { Release(); }
  void Release() {
    if (budget_ != nullptr) budget_->Give(bytes_);
    budget_ = nullptr;
  }
  std::size_t bytes() const { return budget_ != nullptr ? bytes_ : 0; }

 private:
  BodyBudget* budget_ = nullptr;
  std::size_t bytes_ = 0;
};

enum class Phase { kHead, kBody, kWrite };

struct Conn {
  Socket sock;
  std::string peer;
  Phase phase = Phase::kHead;
  std::string in;
  std::size_t head_end = 0;
  RequestHead head;
  Reservation body;
  // The answer: its first part (head and own body), then shared texts.
  std::vector<std::shared_ptr<const std::string>> out;
  std::size_t out_part = 0;
  std::size_t out_done = 0;
  bool head_only = false;  // strict framing: a HEAD gets no body
  SteadyClock::time_point opened;
  SteadyClock::time_point body_started;
  SteadyClock::time_point last_io;
};

void SetAnswer(Conn& c, const Response& r) {
  auto first = std::make_shared<std::string>(SerializeHead(r));
  c.out.clear();
  if (!c.head_only) {
    first->append(r.body);
    c.out.push_back(std::move(first));
    for (const auto& part : r.shared) {
      if (part && !part->empty()) c.out.push_back(part);
    }
  } else {
    c.out.push_back(std::move(first));
  }
  c.out_part = 0;
  c.out_done = 0;
  c.phase = Phase::kWrite;
  c.last_io = SteadyClock::now();
}

class Server {
 public:
  Server(Socket listener, const Limits& limits, const Handler& handler, const Lifetime& lifetime)
      : limits_(limits), handler_(handler), lifetime_(lifetime), listener_(std::move(listener)),
        budget_(limits.body_budget_bytes) {
    std::size_t fd_room = platform::OpenFileLimit();
    fd_room = fd_room > 96 ? fd_room - 64 : 32;
    max_conns_ = std::max<std::size_t>(1, std::min(limits.max_connections, fd_room));
    platform::IoError err;
    // Without a wake pipe a worker's hand-back waits for the next 30 ms tick.
    wake_ = platform::OpenWakePipe(&err);
  }

  void StartWorkers() {
    for (int i = 0; i < limits_.workers; ++i) {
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
      bool shutdown = lifetime_.abandon && lifetime_.abandon();
      bool live = !shutdown && (!lifetime_.accepting || lifetime_.accepting());
      if (!live && listener_.valid()) listener_.Close();
      if (shutdown) break;
      TakeHandedBack();
      if (!live && conns_.empty() && in_flight_.load() == 0 && HandedBackEmpty()) break;

      fds.clear();
      std::size_t base = 0;
      std::size_t listen_at = fds.max_size();
      if (wake_) fds.push_back({wake_->read_end.fd(), platform::kPollIn, 0});
      if (listener_.valid()) {
        listen_at = fds.size();
        fds.push_back({listener_.fd(), platform::kPollIn, 0});
      }
      base = fds.size();
      for (const auto& c : conns_) {
        fds.push_back({c->sock.fd(), c->phase == Phase::kWrite ? platform::kPollOut : platform::kPollIn, 0});
      }
      // 30 ms bounds how long a stop takes to close the listener.
      if (platform::PollSockets(fds, 30) < 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        continue;
      }
      if (wake_ && fds[0].revents) platform::DrainWake(*wake_);
      std::size_t count = conns_.size();
      for (std::size_t i = 0; i < count; ++i) {
        if (fds[base + i].revents) Service(*conns_[i]);
      }
      if (listen_at < fds.size() && (fds[listen_at].revents & platform::kPollIn)) AcceptPending();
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

  // Makes room by dropping the oldest connection that has not produced a
  // request yet, whether it is still sending its head or its body: peers
  // that trickle either cannot lock others out.
  bool EvictOldestWaiting() {
    for (auto& c : conns_) {
      if (c->sock.valid() && c->phase != Phase::kWrite) {
        c->sock.Close();
        c->body.Release();
        return true;
      }
    }
    return false;
  }

  void AcceptPending() {
    for (int i = 0; i < 64; ++i) {
      IoStatus status = IoStatus::kOk;
      std::string peer;
      Socket s = platform::AcceptConnection(listener_, &status, &peer);
      if (s.valid()) {
        if (OpenCount() >= max_conns_ && !EvictOldestWaiting()) continue;  // s closes
        auto c = std::make_unique<Conn>();
        c->sock = std::move(s);
        c->peer = std::move(peer);
        c->opened = c->last_io = SteadyClock::now();
        conns_.push_back(std::move(c));
        continue;
      }
      if (status == IoStatus::kWouldBlock) return;
      if (status == IoStatus::kPeerGone) continue;
      if (status == IoStatus::kNoDescriptors && EvictOldestWaiting()) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(60));
      return;
    }
  }

  bool BodyComplete(const Conn& c) const { return c.in.size() - c.head_end >= c.head.content_length; }

  // The head is complete: take the body's share of the budget, or refuse it.
  bool StartBody(Conn& c) {
    const std::size_t length = c.head.content_length;
    if (length > 0) {
      if (!budget_.TryTake(length)) {
        SetAnswer(c, limits_.budget_refusal);
        WriteSome(c);
        return false;
      }
      c.body = Reservation(&budget_, length);
      // One allocation of the announced size, not a doubling series.
      c.in.reserve(c.head_end + length);
    }
    c.phase = Phase::kBody;
    c.body_started = c.last_io;
    return true;
  }

  bool Strict() const { return limits_.framing == Framing::kStrict; }

  // A framing error: answered under the strict framing, a silent close
  // under the LAN protocol.
  void Refuse(Conn& c, int status) {
    c.body.Release();
    if (!Strict()) {
      c.sock.Close();
      return;
    }
    c.head_only = false;
    SetAnswer(c, FramingError(status));
    WriteSome(c);
  }

  // The head is still incomplete: 414 once its first line outgrows the
  // limit, 431 once the whole head does.
  int OversizeError(const Conn& c) const {
    const std::size_t eol = c.in.find('\n');
    const std::size_t line = eol == std::string::npos ? c.in.size() : eol;
    if (Strict() && line > limits_.max_target_bytes) return 414;
    if (c.in.size() > limits_.max_head_bytes) return 431;
    return 0;
  }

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
      if (r.status == IoStatus::kWouldBlock) return;
      if (r.status != IoStatus::kOk || r.n == 0) {
        // Closed or failed: a head is lost; a body is taken as it is by the
        // LAN protocol, refused as incomplete by the strict framing.
        if (c.phase == Phase::kHead) {
          c.sock.Close();
        } else if (Strict()) {
          Refuse(c, 400);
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
          if (int error = OversizeError(c)) Refuse(c, error);
          if (!c.sock.valid() || c.phase == Phase::kWrite) return;
          continue;
        }
        const std::string_view head_bytes = std::string_view(c.in).substr(0, end);
        if (Strict()) {
          int error = StrictHeadError(head_bytes, limits_.max_body_bytes, limits_.max_target_bytes);
          if (error == 0 && end > limits_.max_head_bytes) error = 431;
          if (error != 0) {
            Refuse(c, error);
            return;
          }
        }
        // Strict heads were checked against the server's own body limit above.
        auto head = ParseHead(head_bytes, Strict() ? limits_.max_body_bytes : kMaxBodyBytes);
        if (!head) {
          Refuse(c, 400);
          return;
        }
        c.head = std::move(*head);
        c.head_end = end;
        c.head_only = Strict() && c.head.method == "HEAD";
        if (!StartBody(c)) return;
      }
      if (BodyComplete(c)) {
        Dispatch(c);
        return;
      }
    }
  }

  void WriteSome(Conn& c) {
    while (c.out_part < c.out.size()) {
      const std::string& part = *c.out[c.out_part];
      if (c.out_done >= part.size()) {
        ++c.out_part;
        c.out_done = 0;
        continue;
      }
      platform::IoResult r = platform::SendSome(c.sock, part.data() + c.out_done, part.size() - c.out_done);
      if (r.status == IoStatus::kWouldBlock) return;
      if (r.status != IoStatus::kOk || r.n == 0) {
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
    auto io = std::chrono::milliseconds(limits_.io_timeout_ms);
    auto whole = std::chrono::milliseconds(limits_.head_deadline_ms);
    for (auto& c : conns_) {
      if (!c->sock.valid()) continue;
      switch (c->phase) {
        case Phase::kHead:
          if (now - c->opened > whole || now - c->last_io > io) {
            // A peer that sent nothing (a browser's spare connection) is
            // closed quietly.
            if (c->in.empty()) {
              c->sock.Close();
            } else {
              Refuse(*c, 408);
            }
          }
          break;
        case Phase::kBody:
          if (now - c->body_started > whole || now - c->last_io > io) {
            // A body cut short by a silent peer is used as it is by the LAN
            // protocol.
            if (Strict()) {
              Refuse(*c, 408);
            } else {
              Dispatch(*c);
            }
          }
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
    const bool large = c->body.bytes() >= kLargeBodyBytes;
    Response response;
    try {
      Request req = MakeRequest(std::move(c->head), std::move(c->in), c->head_end);
      c->in = std::string();
      req.peer = c->peer;
      response = handler_(req);
    } catch (...) {
      // A request must never take the process down.
      response = Response{500, kTextType, "Internal Server Error"};
    }
    c->body.Release();
    try {
      SetAnswer(*c, response);
    } catch (...) {
      c->out.clear();
    }
    response = Response();
    if (large) platform::ReleaseFreeMemory();
    if (c->out.empty()) {
      c->sock.Close();
    } else {
      WriteSome(*c);
    }
    if (c->sock.valid()) {
      {
        std::lock_guard<std::mutex> hold(back_mutex_);
        handed_back_.push_back(std::move(c));
      }
      if (wake_) platform::Wake(*wake_);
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

  const Limits& limits_;
  const Handler& handler_;
  const Lifetime& lifetime_;
  Socket listener_;
  std::optional<platform::WakePipe> wake_;
  std::size_t max_conns_ = 1000;
  BodyBudget budget_;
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

void Serve(platform::Socket listener, const Limits& limits, const Handler& handler, const Lifetime& lifetime) {
  Server server(std::move(listener), limits, handler, lifetime);
  server.StartWorkers();
  server.Run();
}

}  // namespace veldra::http
