// Windows: Winsock 2. A SOCKET is a kernel handle, which Windows keeps
// within 32 bits, so it is held in the portable int (INVALID_SOCKET is -1).
// Sockets are created non-inheritable: a started program must not keep our
// listener or connections open.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <cstring>
#include <mutex>

#include "platform/errors.h"
#include "platform/socket.h"

namespace veldra::platform {

const short kPollIn = POLLRDNORM;
const short kPollOut = POLLWRNORM;
const short kPollErr = POLLERR | POLLHUP | POLLNVAL;

namespace {

// Winsock must be started once per process before any socket call; it is
// left running until the process ends.
bool WinsockReady() {
  static std::once_flag once;
  static bool ready = false;
  std::call_once(once, [] {
    WSADATA data;
    ready = ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
  });
  return ready;
}

SOCKET Raw(const Socket& s) { return static_cast<SOCKET>(static_cast<unsigned int>(s.fd())); }

int AsFd(SOCKET s) { return s == INVALID_SOCKET ? -1 : static_cast<int>(s); }

int LastError() { return ::WSAGetLastError(); }

Socket NewSocket(int type, int protocol, IoError* err) {
  if (!WinsockReady()) {
    *err = ErrorOf(WSASYSNOTREADY);
    return Socket();
  }
  SOCKET s = ::WSASocketW(AF_INET, type, protocol, nullptr, 0, WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
  if (s == INVALID_SOCKET) {
    *err = ErrorOf(LastError());
    return Socket();
  }
  return Socket(AsFd(s));
}

sockaddr_in Ipv4(std::uint32_t host_order_addr, std::uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(host_order_addr);
  return a;
}

}  // namespace

void Socket::Close() {
  if (fd_ >= 0) {
    ::closesocket(Raw(*this));
    fd_ = -1;
  }
}

Socket OpenTcpListener(std::uint16_t port, IoError* err, ListenOn on) {
  Socket s = NewSocket(SOCK_STREAM, IPPROTO_TCP, err);
  if (!s.valid()) return s;
  // Windows' SO_REUSEADDR would let another program take the port over;
  // exclusive use keeps it ours (TIME_WAIT never blocks a bind here).
  BOOL one = TRUE;
  if (::setsockopt(Raw(s), SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&one), sizeof one) != 0) {
    *err = ErrorOf(LastError());
    return Socket();
  }
  sockaddr_in a = Ipv4(on == ListenOn::kLoopback ? INADDR_LOOPBACK : INADDR_ANY, port);
  if (::bind(Raw(s), reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(Raw(s), SOMAXCONN) != 0) {
    *err = ErrorOf(LastError());
    return Socket();
  }
  *err = {};
  return s;
}

std::optional<std::uint16_t> LocalPort(const Socket& s, IoError* err) {
  sockaddr_in a{};
  int len = sizeof a;
  if (::getsockname(Raw(s), reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    *err = ErrorOf(LastError());
    return std::nullopt;
  }
  if (a.sin_family != AF_INET) {
    *err = ErrorOf(WSAEAFNOSUPPORT);
    return std::nullopt;
  }
  return ntohs(a.sin_port);
}

bool SetNonBlocking(const Socket& s, bool on, IoError* err) {
  u_long mode = on ? 1 : 0;
  if (::ioctlsocket(Raw(s), FIONBIO, &mode) != 0) {
    *err = ErrorOf(LastError());
    return false;
  }
  return true;
}

Socket AcceptConnection(const Socket& listener, IoStatus* status, std::string* peer_address) {
  sockaddr_in peer{};
  int len = sizeof peer;
  SOCKET fd = ::accept(Raw(listener), reinterpret_cast<sockaddr*>(&peer), &len);
  if (fd == INVALID_SOCKET) {
    *status = StatusOfErrno(LastError());
    if (*status == IoStatus::kOk) *status = IoStatus::kFailed;
    return Socket();
  }
  Socket s(AsFd(fd));
  ::SetHandleInformation(reinterpret_cast<HANDLE>(fd), HANDLE_FLAG_INHERIT, 0);
  IoError err;
  if (!SetNonBlocking(s, true, &err)) {
    *status = err.status;
    return Socket();
  }
  if (peer_address != nullptr) {
    char text[INET_ADDRSTRLEN] = "";
    const bool ipv4 = peer.sin_family == AF_INET && ::inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
    *peer_address = ipv4 ? text : "";
  }
  *status = IoStatus::kOk;
  return s;
}

IoResult ReceiveSome(const Socket& s, char* buf, std::size_t len) {
  const int want = static_cast<int>(std::min<std::size_t>(len, 1 << 30));
  const int n = ::recv(Raw(s), buf, want, 0);
  if (n > 0) return {static_cast<std::size_t>(n), IoStatus::kOk};
  if (n == 0) return {0, len == 0 ? IoStatus::kOk : IoStatus::kClosed};
  IoStatus status = StatusOfErrno(LastError());
  return {0, status == IoStatus::kOk ? IoStatus::kFailed : status};
}

IoResult SendSome(const Socket& s, const char* buf, std::size_t len) {
  // Windows raises no signal for a peer that went away.
  const int want = static_cast<int>(std::min<std::size_t>(len, 1 << 30));
  const int n = ::send(Raw(s), buf, want, 0);
  if (n >= 0) return {static_cast<std::size_t>(n), IoStatus::kOk};
  IoStatus status = StatusOfErrno(LastError());
  return {0, status == IoStatus::kOk ? IoStatus::kFailed : status};
}

void DiscardPending(const Socket& s) {
  // Only what is already queued, so a blocking socket never waits here.
  char buf[4096];
  for (int i = 0; i < 64; ++i) {
    u_long queued = 0;
    if (::ioctlsocket(Raw(s), FIONREAD, &queued) != 0 || queued == 0) return;
    const int want = static_cast<int>(std::min<u_long>(queued, sizeof buf));
    if (::recv(Raw(s), buf, want, 0) <= 0) return;
  }
}

std::optional<std::string> LocalAddressTowards(const std::string& host, std::uint16_t port) {
  in_addr target{};
  if (::inet_pton(AF_INET, host.c_str(), &target) != 1) return std::nullopt;
  IoError err;
  Socket s = NewSocket(SOCK_DGRAM, IPPROTO_UDP, &err);
  if (!s.valid()) return std::nullopt;
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr = target;
  if (::connect(Raw(s), reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) return std::nullopt;
  sockaddr_in local{};
  int len = sizeof local;
  if (::getsockname(Raw(s), reinterpret_cast<sockaddr*>(&local), &len) != 0) return std::nullopt;
  if (local.sin_family != AF_INET) return std::nullopt;
  char text[INET_ADDRSTRLEN];
  if (!::inet_ntop(AF_INET, &local.sin_addr, text, sizeof text)) return std::nullopt;
  return std::string(text);
}

Socket ConnectLoopback(std::uint16_t port, IoError* err) {
  Socket s = NewSocket(SOCK_STREAM, IPPROTO_TCP, err);
  if (!s.valid()) return s;
  sockaddr_in a = Ipv4(INADDR_LOOPBACK, port);
  if (::connect(Raw(s), reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    *err = ErrorOf(LastError());
    return Socket();
  }
  *err = {};
  return s;
}

// Windows has no pipe that WSAPoll watches: a connected pair of loopback
// TCP sockets plays its part.
std::optional<WakePipe> OpenWakePipe(IoError* err) {
  Socket listener = NewSocket(SOCK_STREAM, IPPROTO_TCP, err);
  if (!listener.valid()) return std::nullopt;
  sockaddr_in a = Ipv4(INADDR_LOOPBACK, 0);
  if (::bind(Raw(listener), reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(Raw(listener), 1) != 0) {
    *err = ErrorOf(LastError());
    return std::nullopt;
  }
  auto port = LocalPort(listener, err);
  if (!port) return std::nullopt;
  WakePipe p;
  p.write_end = ConnectLoopback(*port, err);
  if (!p.write_end.valid()) return std::nullopt;
  sockaddr_in mine{};
  int mine_len = sizeof mine;
  if (::getsockname(Raw(p.write_end), reinterpret_cast<sockaddr*>(&mine), &mine_len) != 0) {
    *err = ErrorOf(LastError());
    return std::nullopt;
  }
  // Another local program could connect first: take only our own end.
  for (int attempt = 0; attempt < 8; ++attempt) {
    sockaddr_in peer{};
    int peer_len = sizeof peer;
    SOCKET fd = ::accept(Raw(listener), reinterpret_cast<sockaddr*>(&peer), &peer_len);
    if (fd == INVALID_SOCKET) {
      *err = ErrorOf(LastError());
      return std::nullopt;
    }
    Socket accepted(AsFd(fd));
    if (peer.sin_port == mine.sin_port && peer.sin_addr.s_addr == mine.sin_addr.s_addr) {
      ::SetHandleInformation(reinterpret_cast<HANDLE>(fd), HANDLE_FLAG_INHERIT, 0);
      p.read_end = std::move(accepted);
      break;
    }
  }
  if (!p.read_end.valid()) {
    *err = ErrorOf(WSAECONNREFUSED);
    return std::nullopt;
  }
  BOOL one = TRUE;  // one byte must leave at once
  ::setsockopt(Raw(p.write_end), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof one);
  if (!SetNonBlocking(p.read_end, true, err) || !SetNonBlocking(p.write_end, true, err)) return std::nullopt;
  *err = {};
  return p;
}

void Wake(const WakePipe& p) {
  // A full buffer already holds a pending wake-up.
  char b = 1;
  (void)::send(Raw(p.write_end), &b, 1, 0);
}

void DrainWake(const WakePipe& p) {
  char buf[256];
  while (::recv(Raw(p.read_end), buf, sizeof buf, 0) > 0) {
  }
}

int PollSockets(std::vector<PollEntry>& entries, int timeout_ms) {
  std::vector<WSAPOLLFD> raw(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // A negative entry is ignored, as poll() does.
    raw[i].fd = entries[i].fd < 0 ? INVALID_SOCKET : static_cast<SOCKET>(static_cast<unsigned int>(entries[i].fd));
    raw[i].events = entries[i].events;
    raw[i].revents = 0;
  }
  if (raw.empty()) {
    ::Sleep(timeout_ms < 0 ? INFINITE : static_cast<DWORD>(timeout_ms));
    return 0;
  }
  const int n = ::WSAPoll(raw.data(), static_cast<ULONG>(raw.size()), timeout_ms);
  for (std::size_t i = 0; i < entries.size(); ++i) entries[i].revents = n > 0 ? raw[i].revents : 0;
  return n == SOCKET_ERROR ? -1 : n;
}

// Windows sets no per-process limit on sockets; memory is the bound, which
// the server's own connection limit already keeps.
std::size_t OpenFileLimit() { return 1 << 20; }

}  // namespace veldra::platform
