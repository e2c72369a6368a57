/*
 * Serves HTTP on a listening socket. One poll thread reads heads and bodies for every connection.
 * Workers turn each complete request into an answer, and any answer not fully written goes back
 * through handed_back_ for the poll thread to finish. A connection moves from head to body to
 * write; it is owned by conns_ while polled, then by queue_ or a worker while answered. Every
 * body's announced length is reserved from one shared budget before it is read. Run stops
 * accepting once the runtime stops or a newer epoch starts, waits until nothing is open or in
 * flight, then joins the workers.
 */
#include "wifi/connections.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <string>
#include <system_error>

#include "common/json.h"
#include "platform/memory.h"
#include "wifi/http.h"
#include "wifi/router.h"

namespace veldra::wifi {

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
  // Compare-and-swap loop: min(used, limit_) keeps the subtraction from wrapping. With a 10 MiB
  // limit and 9 MiB used, 2 MiB is refused and 1 MiB is taken.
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
  // A move-only holder; a moved-from or released reservation gives nothing back, so each body's
  // bytes return to the budget exactly once.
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
  // Zero once released, which is how Answer must read it before calling Release.
  std::size_t bytes() const { return budget_ != nullptr ? bytes_ : 0; }

 private:
  BodyBudget* budget_ = nullptr;
  std::size_t bytes_ = 0;
};

enum class Phase { kHead, kBody, kWrite };

// in holds the head followed by the body; head_end is the offset where the body starts.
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
  // Index of the part being sent, and the bytes of it already sent.
  std::size_t out_part = 0;
  std::size_t out_done = 0;
  SteadyClock::time_point opened;
  SteadyClock::time_point body_started;
  SteadyClock::time_point last_io;
};

// The head and the inline body are copied into one string, while shared parts are sent by pointer.
// Empty parts are skipped so WriteSome never sends a zero-length slice.
void SetAnswer(Conn& c, const Response& r) {
  auto first = std::make_shared<std::string>(SerializeHead(r));
  first->append(r.body);
  c.out.clear();
  c.out.push_back(std::move(first));
  for (const auto& part : r.shared) {
    if (part && !part->empty()) c.out.push_back(part);
  }
  c.out_part = 0;
  c.out_done = 0;
  c.phase = Phase::kWrite;
  c.last_io = SteadyClock::now();
}

Response TooMuchAtOnce() {
  Json body = Json::object();
  body["ok"] = false;
  body["erreur"] = "L'appareil maître reçoit trop de données à la fois. Réessayez dans un instant.";
  return {413, kJsonType, DumpJson(body)};
}

class Server {
 public:
  // Keeps 64 descriptors for other uses when the open-file limit is above 96, and otherwise allows
  // 32: a limit of 1024 gives 960. The result is capped by the configured maximum and is never
  // below 1.
  Server(WifiRuntime& rt, Socket listener, platform::WakePipe wake, std::uint64_t epoch)
      : rt_(rt), listener_(std::move(listener)), wake_(std::move(wake)), epoch_(epoch),
        budget_(rt.config.body_budget_bytes) {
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
      // live turns false on shutdown, on stop, or when a newer epoch has started. The listener
      // then closes while open connections are finished; only shutdown leaves at once.
      bool shutdown = rt_.threads->shutdown.load();
      bool live = !shutdown && rt_.running.load() && rt_.threads->epoch.load() == epoch_;
      if (!live && listener_.valid()) listener_.Close();
      if (shutdown) break;
      TakeHandedBack();
      // After a stop, the loop exits only when no connection is polled, queued, being answered or
      // waiting to come back.
      if (!live && conns_.empty() && in_flight_.load() == 0 && HandedBackEmpty()) break;

      fds.clear();
      // The wake pipe sits at index 0 so a worker's hand-back interrupts the poll. The listener
      // follows when open, then the connections from base, in conns_ order.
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
        // A poll error is retried after a short pause instead of ending the loop.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        continue;
      }
      if (fds[0].revents) platform::DrainWake(wake_);
      // Only the connections present when fds was built are serviced. Accepting runs afterwards,
      // so new entries never shift those indices.
      std::size_t count = conns_.size();
      for (std::size_t i = 0; i < count; ++i) {
        if (fds[base + i].revents) Service(*conns_[i]);
      }
      if (base == 2 && (fds[1].revents & platform::kPollIn)) AcceptPending();
      ExpireDeadlines();
      // Drops closed slots and slots whose request was dispatched.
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
  // Requests being answered count toward the connection cap.
  std::size_t OpenCount() const { return conns_.size() + in_flight_.load(); }

  // Makes room by dropping the oldest connection that has not produced a
  // request yet, whether it is still sending its head or its body: peers
  // that trickle either cannot lock others out.
  bool EvictOldestWaiting() {
    // conns_ is oldest first, so the first match is the oldest.
    for (auto& c : conns_) {
      if (c->sock.valid() && c->phase != Phase::kWrite) {
        c->sock.Close();
        // The evicted body's bytes return to the budget at once.
        c->body.Release();
        return true;
      }
    }
    return false;
  }

  void AcceptPending() {
    // At most 64 accepts per round, so a burst cannot stall reading and writing.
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
      // Out of descriptors: evicting frees one; otherwise the 60 ms pause keeps a failing accept
      // from spinning.
      if (status == IoStatus::kNoDescriptors && EvictOldestWaiting()) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(60));
      return;
    }
  }

  bool BodyComplete(const Conn& c) const { return c.in.size() - c.head_end >= c.head.content_length; }

  // The head is complete: take the body's share of the budget, or refuse it.
  bool StartBody(Conn& c) {
    // A zero length skips the budget and goes straight to the body phase, where BodyComplete is
    // already true.
    const std::size_t length = c.head.content_length;
    if (length > 0) {
      if (!budget_.TryTake(length)) {
        // The refusal is written at once. If it does not all fit, the connection stays in the
        // write phase for the poll loop to finish.
        SetAnswer(c, TooMuchAtOnce());
        WriteSome(c);
        return false;
      }
      c.body = Reservation(&budget_, length);
      // One allocation of the announced size, not a doubling series.
      c.in.reserve(c.head_end + length);
    }
    c.phase = Phase::kBody;
    // The body deadline counts from the read that completed the head.
    c.body_started = c.last_io;
    return true;
  }

  void Service(Conn& c) {
    if (!c.sock.valid()) return;
    if (c.phase == Phase::kWrite) {
      WriteSome(c);
      return;
    }
    char buf[kChunkBytes];
    // At most 16 chunks per call, so one fast peer cannot starve the others.
    for (int round = 0; round < 16; ++round) {
      std::size_t want = kChunkBytes;
      if (c.phase == Phase::kBody) {
        // In the body phase no more than the remaining length is read; bytes past the body are
        // left in the socket.
        want = std::min(want, c.head.content_length - (c.in.size() - c.head_end));
      }
      platform::IoResult r = platform::ReceiveSome(c.sock, buf, want);
      if (r.status == IoStatus::kWouldBlock) return;
      if (r.status != IoStatus::kOk || r.n == 0) {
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
        // The search starts 3 bytes back, so a terminator split across two reads is still found.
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
        if (!StartBody(c)) return;
      }
      if (BodyComplete(c)) {
        Dispatch(c);
        return;
      }
    }
  }

  // Sends the parts in order. Once all are sent, unread input is discarded and the socket closed,
  // so each connection serves one request.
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

  // A head must finish within head_deadline_ms of opening and a body within it of starting;
  // io_timeout_ms bounds the silence in every phase.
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
    // The Conn moves into a heap job and the slot gets a fresh invalid socket, so the end-of-round
    // cleanup removes it. in_flight_ is raised before queueing so Run cannot exit in between.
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
        // Workers drain the queue before they stop: they return only once stop_workers_ is set and
        // the queue is empty.
        queue_cv_.wait(hold, [this] { return stop_workers_ || !queue_.empty(); });
        if (queue_.empty()) return;
        job = std::move(queue_.front());
        queue_.pop_front();
      }
      Answer(std::move(job));
    }
  }

  void Answer(std::unique_ptr<Conn> c) {
    // Read before Release below, which would make bytes() zero.
    const bool large = c->body.bytes() >= kLargeBodyBytes;
    Response response;
    try {
      Request req = MakeRequest(std::move(c->head), std::move(c->in), c->head_end);
      // Gives the moved-from buffer a defined empty state.
      c->in = std::string();
      req.peer = c->peer;
      response = HandleRequest(rt_, req);
    } catch (...) {
      // A request must never take the process down.
      response = Response{500, kTextType, "Internal Server Error"};
    }
    // The budget is given back as soon as the answer exists, not when it has been sent.
    c->body.Release();
    try {
      SetAnswer(*c, response);
    } catch (...) {
      // If the answer cannot be built, the connection is closed with no reply.
      c->out.clear();
    }
    // The response is freed first, so ReleaseFreeMemory can hand back its memory too.
    response = Response();
    if (large) platform::ReleaseFreeMemory();
    if (c->out.empty()) {
      c->sock.Close();
    } else {
      WriteSome(*c);
    }
    // An answer only partly written goes back to the poll thread, which is woken to take it.
    if (c->sock.valid()) {
      {
        std::lock_guard<std::mutex> hold(back_mutex_);
        handed_back_.push_back(std::move(c));
      }
      platform::Wake(wake_);
    }
    // Lowered only after the hand-back, so Run never sees in_flight_ at zero while a connection is
    // still on its way back.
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

// Blocks until the server loop has exited and its workers have been joined.
void RunConnectionLoop(WifiRuntime& rt, platform::Socket listener, platform::WakePipe wake, std::uint64_t epoch) {
  Server server(rt, std::move(listener), std::move(wake), epoch);
  server.StartWorkers();
  server.Run();
}

}  // namespace veldra::wifi
