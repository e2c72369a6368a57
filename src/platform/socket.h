#pragma once
// Thin, checked wrappers over the system's TCP/UDP sockets. Every call
// reports its failure as an IoStatus (with the system's text where a
// message is shown); nothing here throws.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/io_status.h"

namespace veldra::platform {

// Owns one descriptor; closes it on destruction.
class Socket {
 public:
  Socket() = default;
  explicit Socket(int fd) : fd_(fd) {}
  Socket(Socket&& other) noexcept : fd_(other.Release()) {}
  Socket& operator=(Socket&& other) noexcept {
    if (this != &other) {
      Close();
      fd_ = other.Release();
    }
    return *this;
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  ~Socket() { Close(); }

  int fd() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void Close();

 private:
  int fd_ = -1;
};

// TCP listener on all IPv4 interfaces, or on 127.0.0.1 only. Port 0 lets
// the system choose. On failure returns an invalid socket and sets *err.
enum class ListenOn { kAllInterfaces, kLoopback };
Socket OpenTcpListener(std::uint16_t port, IoError* err, ListenOn on = ListenOn::kAllInterfaces);

// The port a bound socket really listens on.
std::optional<std::uint16_t> LocalPort(const Socket& s, IoError* err);

bool SetNonBlocking(const Socket& s, bool on, IoError* err);

// Non-blocking accept; invalid socket with *status (kWouldBlock when none is
// pending). The accepted socket is non-blocking; *peer_address, when given,
// receives the client's dotted IPv4 address.
Socket AcceptConnection(const Socket& listener, IoStatus* status, std::string* peer_address = nullptr);

// Result of one non-blocking read or write: n bytes moved with kOk, kClosed
// for an orderly close on read, kWouldBlock, or another failure.
struct IoResult {
  std::size_t n = 0;
  IoStatus status = IoStatus::kOk;
};
IoResult ReceiveSome(const Socket& s, char* buf, std::size_t len);
IoResult SendSome(const Socket& s, const char* buf, std::size_t len);

// Reads and drops whatever is already queued, so that closing does not reset
// a connection whose peer sent more than we read.
void DiscardPending(const Socket& s);

// Local IPv4 address the system would use to reach host:port, found by
// connecting a UDP socket (which sends nothing). Empty on any failure.
std::optional<std::string> LocalAddressTowards(const std::string& host, std::uint16_t port);

// Blocking TCP connection to 127.0.0.1:port (tests and benches).
Socket ConnectLoopback(std::uint16_t port, IoError* err);

// A pair of connected descriptors used to wake a poll() loop from another
// thread. Both ends are non-blocking.
struct WakePipe {
  Socket read_end;
  Socket write_end;
};
std::optional<WakePipe> OpenWakePipe(IoError* err);
void Wake(const WakePipe& p);
void DrainWake(const WakePipe& p);

// poll() over descriptors; events use the system's POLLIN/POLLOUT values.
struct PollEntry {
  int fd;
  short events;
  short revents;
};
int PollSockets(std::vector<PollEntry>& entries, int timeout_ms);
extern const short kPollIn;
extern const short kPollOut;
extern const short kPollErr;  // error or hang-up

// Soft limit on open descriptors for this process.
std::size_t OpenFileLimit();

}  // namespace veldra::platform
