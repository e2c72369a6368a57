#pragma once
// The connection loop: one poll loop reads every request head and body (so
// an idle or trickling peer costs a descriptor and a buffer, never a thread),
// a few workers build the answers, and whatever a worker could not write at
// once goes back to the poll loop.
#include <cstddef>
#include <functional>

#include "http/http.h"
#include "platform/socket.h"

namespace veldra::http {

struct Limits {
  Framing framing = Framing::kStrict;
  std::size_t max_head_bytes = kMaxHeadBytes;
  std::size_t max_target_bytes = 8192;  // the request line (strict framing)
  std::size_t max_body_bytes = kMaxBodyBytes;  // above kMaxBodyBytes with strict framing only
  std::size_t body_budget_bytes = kBodyBudgetBytes;  // all bodies being read at once
  int io_timeout_ms = 5000;                           // silence allowed while reading or writing
  int head_deadline_ms = 15000;                       // whole time allowed for a head (and for a body)
  std::size_t max_connections = 1000;
  int workers = 4;  // threads that build and write responses
  // The answer to a body that does not fit in the budget.
  Response budget_refusal = FramingError(413);
};

// Maps one request to its response; may throw (answered 500). Called from
// the worker threads, several at once.
using Handler = std::function<Response(const Request&)>;

// When to stop. Empty functions: serve until the process ends.
struct Lifetime {
  // False once the server should stop accepting: it closes the listener,
  // finishes the connections it holds and returns. Checked every 30 ms.
  std::function<bool()> accepting;
  // True when it should return at once, dropping its connections.
  std::function<bool()> abandon;
};

// Serves connections from `listener`, already non-blocking, by `limits` and
// `handler` until `lifetime` says so.
void Serve(platform::Socket listener, const Limits& limits, const Handler& handler, const Lifetime& lifetime = {});

}  // namespace veldra::http
