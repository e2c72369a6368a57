/*
 * Helpers for driving the server under test over loopback sockets and for giving it a controlled
 * environment. Get and Post build a raw HTTP/1.1 request, and RawExchange connects, sends it whole
 * and hands the socket to ReadReply. ReadReply collects bytes until the server closes, then splits
 * the reply into an HttpReply. Replies are read to end-of-stream, not by Content-Length, so every
 * exchange depends on the server closing the connection. TestRuntime builds a WifiRuntime whose
 * clock is a shared atomic counter moved only by Advance and whose data root is a TempDir, and
 * Start runs it on a port from FreePortRun.
 */
#pragma once
// Shared pieces of the Wi-Fi server tests: a raw HTTP client over loopback,
// a temporary data folder, a settable clock and a running server.
#include <gtest/gtest.h>
#ifdef _WIN32
#include <winsock2.h>
#else
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host_test_support.h"
#include "platform/socket.h"
#include "wifi/server.h"
#include "wifi/values.h"

namespace veldra::wifi::testing {

// One parsed reply; status stays 0 unless a blank line ends the head and the status line has at
// least 12 characters.
struct HttpReply {
  bool answered = false;  // any byte came back
  int status = 0;
  std::string head;  // status line and headers, without the blank line
  std::string body;
  std::vector<std::string> header_lines;  // after the status line
  std::string Header(const std::string& name) const {
    for (const auto& l : header_lines) {
      // Matching is case-sensitive and needs the colon right after the name, so "content-type: x"
      // or "Content-Type : x" do not match "Content-Type"; the first match wins, and a missing
      // header and an empty one both give "".
      if (l.size() > name.size() && l.compare(0, name.size(), name) == 0 && l[name.size()] == ':') {
        return Trim(std::string_view(l).substr(name.size() + 1));
      }
    }
    return "";
  }
  // The false argument asks the parser not to throw, so a body that is not JSON gives a discarded
  // value, which compares unequal to any expected object.
  Json JsonBody() const { return Json::parse(body, nullptr, false); }
};

inline void SetReceiveTimeout(int fd, int ms) {
#ifdef _WIN32
  // Windows takes the limit as milliseconds in a DWORD.
  const DWORD limit = static_cast<DWORD>(ms);
  ::setsockopt(static_cast<SOCKET>(fd), SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&limit), sizeof limit);
#else
  // POSIX wants seconds and microseconds: 20000 ms gives {20, 0}, 2500 ms gives {2, 500000}.
  timeval tv{ms / 1000, (ms % 1000) * 1000};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
#endif
}

// No more bytes from us; the peer reads end-of-stream.
inline void ShutdownWrite(const platform::Socket& s) {
#ifdef _WIN32
  ::shutdown(static_cast<SOCKET>(s.fd()), SD_SEND);
#else
  ::shutdown(s.fd(), SHUT_WR);
#endif
}

// One byte if one is already there: 1, 0 when the peer closed, -1 when
// nothing came yet, -2 on a connection error.
inline int ByteNow(const platform::Socket& s) {
  platform::IoError err;
  // The socket is non-blocking only for this one read and blocking again afterwards; a byte that
  // was waiting is consumed.
  platform::SetNonBlocking(s, true, &err);
  char c;
  const platform::IoResult r = platform::ReceiveSome(s, &c, 1);
  platform::SetNonBlocking(s, false, &err);
  switch (r.status) {
    case platform::IoStatus::kOk: return 1;
    case platform::IoStatus::kClosed: return 0;
    case platform::IoStatus::kWouldBlock: return -1;
    default: return -2;
  }
}

inline platform::Socket Connect(std::uint16_t port) {
  platform::IoError err;
  platform::Socket s = platform::ConnectLoopback(port, &err);
  // A failed connect is recorded as a test failure, but the invalid socket is still returned for
  // the caller to check.
  EXPECT_TRUE(s.valid()) << err.text;
  // The 20-second receive limit keeps ReadReply from hanging when the server never closes.
  if (s.valid()) SetReceiveTimeout(s.fd(), 20000);
  return s;
}

inline bool SendAll(const platform::Socket& s, std::string_view bytes) {
  while (!bytes.empty()) {
    const platform::IoResult r = platform::SendSome(s, bytes.data(), bytes.size());
    // A send may take only part of the buffer, so the loop drops what went out and retries; an
    // error or a zero-byte send ends it with false.
    if (r.status != platform::IoStatus::kOk || r.n == 0) return false;
    bytes.remove_prefix(r.n);
  }
  return true;
}

// Reads until the server closes; parses status, headers and body.
inline HttpReply ReadReply(const platform::Socket& s) {
  std::string raw;
  char buf[65536];
  for (;;) {
    const platform::IoResult r = platform::ReceiveSome(s, buf, sizeof buf);
    // Close, error and receive timeout all end the read alike; whatever arrived by then is parsed.
    if (r.status != platform::IoStatus::kOk || r.n == 0) break;
    raw.append(buf, r.n);
  }
  HttpReply r;
  r.answered = !raw.empty();
  std::size_t end = raw.find("\r\n\r\n");
  // Without a blank line there is no body or status: the whole input becomes head, and answered
  // still tells whether anything came.
  if (end == std::string::npos) {
    r.head = raw;
    return r;
  }
  r.head = raw.substr(0, end);
  r.body = raw.substr(end + 4);
  std::size_t pos = r.head.find("\r\n");
  std::string status_line = r.head.substr(0, pos);
  // In "HTTP/1.1 200 OK" the code starts at offset 9, and atoi stops at the space, giving 200.
  if (status_line.size() >= 12) r.status = std::atoi(status_line.c_str() + 9);
  while (pos != std::string::npos) {
    std::size_t next = r.head.find("\r\n", pos + 2);
    // Each header is the text between one CRLF and the next, and the last runs to the end of head;
    // "HTTP/1.1 200 OK\r\nA: 1\r\nB: 2" gives "A: 1" and "B: 2".
    r.header_lines.push_back(r.head.substr(pos + 2, next == std::string::npos ? std::string::npos : next - pos - 2));
    pos = next;
  }
  return r;
}

inline HttpReply RawExchange(std::uint16_t port, std::string_view request) {
  platform::Socket s = Connect(port);
  // A failed connect gives an empty reply: answered false, status 0.
  if (!s.valid()) return {};
  SendAll(s, request);
  return ReadReply(s);
}

inline HttpReply Get(std::uint16_t port, const std::string& target, const std::string& token = "",
                     const std::string& method = "GET") {
  std::string req = method + " " + target + " HTTP/1.1\r\nHost: test\r\n";
  // The Authorization header is only added for a non-empty token, so "" tests the anonymous path.
  if (!token.empty()) req += "Authorization: Bearer " + token + "\r\n";
  req += "\r\n";
  return RawExchange(port, req);
}

inline HttpReply Post(std::uint16_t port, const std::string& target, const std::string& body,
                      const std::string& token = "") {
  std::string req = "POST " + target + " HTTP/1.1\r\nHost: test\r\nContent-Type: application/json\r\n";
  if (!token.empty()) req += "Authorization: Bearer " + token + "\r\n";
  // Content-Length counts the body's bytes, as std::string::size does.
  req += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  return RawExchange(port, req);
}

inline HttpReply Post(std::uint16_t port, const std::string& target, const Json& body,
                      const std::string& token = "") {
  return Post(port, target, body.dump(), token);
}

// A fresh folder under the system's temporary folder, removed afterwards.
struct TempDir {
  // owned is declared before path, so it is constructed first and path can copy its folder.
  veldra::testing::TempDir owned{"veldra-wifi-"};
  std::filesystem::path path = owned.path();
};

// First of `count` consecutive ports that were free a moment ago.
inline std::uint16_t FreePortRun(int count) {
  for (int attempt = 0; attempt < 50; ++attempt) {
    platform::IoError err;
    // Port 0 lets the system choose the base port; the probe keeps it bound while the following
    // ports are tried.
    platform::Socket probe = platform::OpenTcpListener(0, &err);
    auto base = platform::LocalPort(probe, &err);
    // A base is skipped when base + count exceeds 65535; after 50 skipped or failed attempts the
    // test fails and 0 comes back.
    if (!base || *base + count > 65535) continue;
    std::vector<platform::Socket> held;
    bool ok = true;
    for (int i = 1; i < count && ok; ++i) {
      held.push_back(platform::OpenTcpListener(static_cast<std::uint16_t>(*base + i), &err));
      ok = held.back().valid();
    }
    // All listeners close on return, so the run was only free a moment ago; another process can
    // take it before the server binds.
    if (ok) return *base;
  }
  ADD_FAILURE() << "no run of free ports";
  return 0;
}

// Fixed start instant in milliseconds since the epoch, so time-dependent values come out the same
// on every run.
inline constexpr std::int64_t kT0 = 1'780'000'000'000;  // 2026-05-28T...Z

// A runtime with a settable clock, its state file in a temporary folder and
// no LAN probing (the announced address stays 127.0.0.1).
struct TestRuntime {
  TempDir dir;
  // The now_ms lambda holds its own copy of this shared pointer, so the counter lives as long as
  // either the fixture or the config.
  std::shared_ptr<std::atomic<std::int64_t>> clock = std::make_shared<std::atomic<std::int64_t>>(kT0);
  std::unique_ptr<WifiRuntime> rt;

  explicit TestRuntime(std::function<void(WifiConfig&)> tune = nullptr) { Make(tune); }
  // Calling Make again builds a new runtime on the same folder and clock, so it sees the state the
  // previous one wrote; the old runtime is destroyed when rt is reassigned.
  void Make(std::function<void(WifiConfig&)> tune = nullptr) {
    WifiConfig c = DefaultWifiConfig();
    auto clk = clock;
    c.now_ms = [clk] { return clk->load(); };
    c.data_root = dir.path;
    c.lan_probes.clear();
    // Both server timeouts are well under the client's 20-second receive limit.
    c.io_timeout_ms = 2000;
    c.head_deadline_ms = 4000;
    // tune runs after these defaults, so a test can override any of them.
    if (tune) tune(c);
    rt = std::make_unique<WifiRuntime>(std::move(c));
  }
  std::uint16_t Start(const Json& snapshot, std::uint16_t port = 0) {
    // FreePortRun(1) only probes a single port, which is then free for StartServer to bind.
    if (port == 0) port = FreePortRun(1);
    Json status = StartServer(*rt, port, snapshot.dump());
    return status["port"].get<std::uint16_t>();
  }
  // Time moves only when a test says so; nothing sleeps.
  void Advance(std::int64_t ms) { clock->fetch_add(ms); }
  std::int64_t Now() const { return clock->load(); }
};

}  // namespace veldra::wifi::testing
