/*
 * Implements the portable socket layer on POSIX systems: TCP listeners and accepts, non-blocking
 * reads and writes, a self-pipe that wakes a poll loop, and a poll wrapper. The accept, recv,
 * send, connect, read, write and poll calls retry when a signal interrupts them with EINTR.
 * Failures come back as IoError or IoStatus values built from errno; nothing throws. Descriptors
 * are owned by Socket objects, so an early return closes whatever the function had opened.
 * PollEntry is laid out like pollfd, so a vector of entries goes to poll() directly.
 */
#include "platform/socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/errors.h"

namespace veldra::platform {

// These checks make the reinterpret_cast in PollSockets valid: the build fails if PollEntry stops
// matching pollfd field for field.
static_assert(sizeof(PollEntry) == sizeof(pollfd));
static_assert(offsetof(PollEntry, fd) == offsetof(pollfd, fd));
static_assert(offsetof(PollEntry, events) == offsetof(pollfd, events));
static_assert(offsetof(PollEntry, revents) == offsetof(pollfd, revents));

const short kPollIn = POLLIN;
const short kPollOut = POLLOUT;
// poll() can report these conditions in revents without being asked, so callers test all of them
// with one mask.
const short kPollErr = POLLERR | POLLHUP | POLLNVAL;

void Socket::Close() {
  if (fd_ >= 0) {
    ::close(fd_);  // nothing useful to do when close fails
    // Reset to -1 so a second Close, or the destructor after an explicit Close, does nothing.
    fd_ = -1;
  }
}

// Callers pass host-order values such as INADDR_LOOPBACK and a plain port; both are converted to
// network byte order here.
static sockaddr_in Ipv4(std::uint32_t host_order_addr, std::uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(host_order_addr);
  return a;
}

Socket OpenTcpListener(std::uint16_t port, IoError* err, ListenOn on) {
  Socket s(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  // Each failure path returns a fresh invalid Socket, and s closes the descriptor it already holds
  // when it goes out of scope.
  if (!s.valid()) {
    *err = ErrorOf(errno);
    return Socket();
  }
  // Lets a restarted server take its port back while old connections linger
  // in TIME_WAIT; on Linux it never lets two listeners share a port.
  int one = 1;
  if (::setsockopt(s.fd(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0) {
    *err = ErrorOf(errno);
    return Socket();
  }
  sockaddr_in a = Ipv4(on == ListenOn::kLoopback ? INADDR_LOOPBACK : INADDR_ANY, port);
  if (::bind(s.fd(), reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    *err = ErrorOf(errno);
    return Socket();
  }
  if (::listen(s.fd(), SOMAXCONN) != 0) {
    *err = ErrorOf(errno);
    return Socket();
  }
  *err = {};
  // *err is cleared just before this return, so on success it holds no stale error from an earlier
  // call.
  return s;
}

std::optional<std::uint16_t> LocalPort(const Socket& s, IoError* err) {
  sockaddr_in a{};
  socklen_t len = sizeof a;
  if (::getsockname(s.fd(), reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    *err = ErrorOf(errno);
    return std::nullopt;
  }
  // The port field is read only from an AF_INET address; any other family is reported as
  // EAFNOSUPPORT.
  if (a.sin_family != AF_INET) {
    *err = ErrorOf(EAFNOSUPPORT);
    return std::nullopt;
  }
  return ntohs(a.sin_port);
}

bool SetNonBlocking(const Socket& s, bool on, IoError* err) {
  int flags = ::fcntl(s.fd(), F_GETFL, 0);
  if (flags < 0) {
    *err = ErrorOf(errno);
    return false;
  }
  // The other status flags from F_GETFL are kept; only O_NONBLOCK is set or cleared.
  flags = on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
  if (::fcntl(s.fd(), F_SETFL, flags) != 0) {
    *err = ErrorOf(errno);
    return false;
  }
  return true;
}

Socket AcceptConnection(const Socket& listener, IoStatus* status, std::string* peer_address) {
  for (;;) {
    sockaddr_in peer{};
    socklen_t len = sizeof peer;
    // accept4 makes the new descriptor non-blocking and close-on-exec in the same call, so no exec
    // in another thread can inherit it in between.
    int fd = ::accept4(listener.fd(), reinterpret_cast<sockaddr*>(&peer), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd >= 0) {
      *status = IoStatus::kOk;
      if (peer_address != nullptr) {
        char text[INET_ADDRSTRLEN] = "";
        // A non-IPv4 peer or a failed inet_ntop leaves the address empty rather than failing the
        // accept.
        const bool ipv4 = peer.sin_family == AF_INET && ::inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
        *peer_address = ipv4 ? text : "";
      }
      return Socket(fd);
    }
    // A signal retries the accept; any other errno is mapped by StatusOfErrno.
    if (errno == EINTR) continue;
    *status = StatusOfErrno(errno);
    return Socket();
  }
}

IoResult ReceiveSome(const Socket& s, char* buf, std::size_t len) {
  for (;;) {
    ssize_t n = ::recv(s.fd(), buf, len, 0);
    if (n > 0) return {static_cast<std::size_t>(n), IoStatus::kOk};
    // recv returns 0 both for a zero-length buffer and for the peer's orderly shutdown, and only
    // the latter is kClosed. Example: len 0 gives {0, kOk}; len 4096 with the peer gone gives {0,
    // kClosed}.
    if (n == 0) return {0, len == 0 ? IoStatus::kOk : IoStatus::kClosed};
    if (errno == EINTR) continue;
    IoStatus status = StatusOfErrno(errno);
    // A failure must never read as success, so kOk from the errno mapping is turned into kFailed.
    return {0, status == IoStatus::kOk ? IoStatus::kFailed : status};
  }
}

IoResult SendSome(const Socket& s, const char* buf, std::size_t len) {
  for (;;) {
    // MSG_NOSIGNAL: a peer that went away must not raise SIGPIPE.
    ssize_t n = ::send(s.fd(), buf, len, MSG_NOSIGNAL);
    // The count may be less than len; the rest is left for a later call.
    if (n >= 0) return {static_cast<std::size_t>(n), IoStatus::kOk};
    if (errno == EINTR) continue;
    IoStatus status = StatusOfErrno(errno);
    return {0, status == IoStatus::kOk ? IoStatus::kFailed : status};
  }
}

void DiscardPending(const Socket& s) {
  char buf[4096];
  // At most 64 reads of 4096 bytes, 256 KiB in all, so a peer that keeps sending cannot hold this
  // loop forever. MSG_DONTWAIT stops at the first empty queue even on a blocking socket.
  for (int i = 0; i < 64; ++i) {
    ssize_t n = ::recv(s.fd(), buf, sizeof buf, MSG_DONTWAIT);
    if (n <= 0) return;
  }
}

std::optional<std::string> LocalAddressTowards(const std::string& host, std::uint16_t port) {
  in_addr target{};
  if (::inet_pton(AF_INET, host.c_str(), &target) != 1) return std::nullopt;
  Socket s(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  if (!s.valid()) return std::nullopt;
  sockaddr_in any = Ipv4(INADDR_ANY, 0);
  if (::bind(s.fd(), reinterpret_cast<sockaddr*>(&any), sizeof any) != 0) return std::nullopt;
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr = target;
  // connect on a UDP socket only records the destination and picks a route. getsockname then gives
  // the source address the kernel chose, which the bind to INADDR_ANY port 0 left open.
  if (::connect(s.fd(), reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) return std::nullopt;
  sockaddr_in local{};
  socklen_t len = sizeof local;
  if (::getsockname(s.fd(), reinterpret_cast<sockaddr*>(&local), &len) != 0) return std::nullopt;
  if (local.sin_family != AF_INET) return std::nullopt;
  char text[INET_ADDRSTRLEN];
  if (!::inet_ntop(AF_INET, &local.sin_addr, text, sizeof text)) return std::nullopt;
  return std::string(text);
}

Socket ConnectLoopback(std::uint16_t port, IoError* err) {
  Socket s(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!s.valid()) {
    *err = ErrorOf(errno);
    return Socket();
  }
  sockaddr_in a = Ipv4(INADDR_LOOPBACK, port);
  for (;;) {
    if (::connect(s.fd(), reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) break;
    if (errno == EINTR) continue;
    *err = ErrorOf(errno);
    return Socket();
  }
  *err = {};
  return s;
}

std::optional<WakePipe> OpenWakePipe(IoError* err) {
  int fds[2];
  // Non-blocking ends let Wake return on a full pipe and let DrainWake stop once the pipe is
  // empty.
  if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) {
    *err = ErrorOf(errno);
    return std::nullopt;
  }
  WakePipe p;
  p.read_end = Socket(fds[0]);
  p.write_end = Socket(fds[1]);
  return p;
}

void Wake(const WakePipe& p) {
  char b = 1;
  // A full pipe already holds a pending wake-up.
  for (;;) {
    ssize_t n = ::write(p.write_end.fd(), &b, 1);
    // EAGAIN from a full pipe ends the loop; the byte already waiting will still wake the poller.
    if (n >= 0 || errno != EINTR) return;
  }
}

void DrainWake(const WakePipe& p) {
  char buf[256];
  for (;;) {
    ssize_t n = ::read(p.read_end.fd(), buf, sizeof buf);
    // Reads until the pipe is empty, so one wake-up clears every Wake made since; EAGAIN or end of
    // file returns.
    if (n > 0) continue;
    if (n < 0 && errno == EINTR) continue;
    return;
  }
}

int PollSockets(std::vector<PollEntry>& entries, int timeout_ms) {
  for (;;) {
    int n = ::poll(reinterpret_cast<pollfd*>(entries.data()), entries.size(), timeout_ms);
    // After a signal the full timeout starts again, so the total wait can exceed timeout_ms.
    if (n >= 0 || errno != EINTR) return n;
  }
}

std::size_t OpenFileLimit() {
  rlimit r{};
  // When the limit cannot be read or is unlimited, 1 << 20 (1048576) is returned, so callers
  // always get a finite count.
  if (::getrlimit(RLIMIT_NOFILE, &r) != 0 || r.rlim_cur == RLIM_INFINITY) return 1 << 20;
  return static_cast<std::size_t>(r.rlim_cur);
}

}  // namespace veldra::platform
