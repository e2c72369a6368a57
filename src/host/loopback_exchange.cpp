/*
 * Sends one request over a non-blocking loopback socket. Each round polls for writability until
 * the whole request has gone, then for readability. Incoming bytes are appended until the peer
 * closes, an error occurs or the deadline passes.
 */
#include "host/loopback_exchange.h"

#include <vector>

#include "platform/socket.h"

namespace veldra {

std::string LoopbackExchange(std::uint16_t port, const std::string& request, std::chrono::milliseconds limit) {
  platform::IoError err;
  platform::Socket s = platform::ConnectLoopback(port, &err);
  if (!s.valid() || !platform::SetNonBlocking(s, true, &err)) return "";
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::size_t sent = 0;
  std::string reply;
  char buf[8192];
  while (std::chrono::steady_clock::now() < deadline) {
    std::vector<platform::PollEntry> entry{{s.fd(), sent < request.size() ? platform::kPollOut : platform::kPollIn, 0}};
    // The 100 ms poll limit makes the loop re-check the deadline even when nothing happens on the
    // socket.
    if (platform::PollSockets(entry, 100) < 0) return "";
    if (sent < request.size()) {
      const auto r = platform::SendSome(s, request.data() + sent, request.size() - sent);
      if (r.status != platform::IoStatus::kOk && r.status != platform::IoStatus::kWouldBlock) return "";
      sent += r.n;
      continue;
    }
    const auto r = platform::ReceiveSome(s, buf, sizeof buf);
    // A clean close ends the read normally. Another error, or the deadline, returns whatever
    // arrived so far, possibly a partial reply.
    if (r.status == platform::IoStatus::kClosed) break;
    if (r.status == platform::IoStatus::kOk) {
      reply.append(buf, r.n);
    } else if (r.status != platform::IoStatus::kWouldBlock) {
      break;
    }
  }
  return reply;
}

}  // namespace veldra
