// The HTTP core's strict framing over real sockets on 127.0.0.1: every
// framing error gets its HTTP answer, sound requests reach the handler.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "http/server.h"
#include "wifi_test_support.h"

namespace veldra::http {
namespace {

using wifi::testing::Connect;
using wifi::testing::HttpReply;
using wifi::testing::RawExchange;
using wifi::testing::ReadReply;
using wifi::testing::SendAll;
using wifi::testing::ShutdownWrite;

// Each test gets its own server thread on a loopback listener at a port the system picks (port 0),
// with small limits so that every framing case reaches its verdict in well under a second.
class StrictServer : public ::testing::Test {
 protected:
  void SetUp() override {
    // The two timeouts drive the 408 cases: a head still unfinished when the head deadline passes,
    // or a body that stops arriving, is answered with Request Timeout instead of holding the
    // connection open.
    limits.io_timeout_ms = 300;
    limits.head_deadline_ms = 800;
    // These limits are the ones the cases cross: a 151-byte target is over 100 (414), a head with
    // a 2100-byte header is over 2000 (431), and a Content-Length of 1001 is over 1000 (413).
    limits.max_head_bytes = 2000;
    limits.max_target_bytes = 100;
    limits.max_body_bytes = 1000;
    platform::IoError err;
    platform::Socket listener = platform::OpenTcpListener(0, &err, platform::ListenOn::kLoopback);
    ASSERT_TRUE(listener.valid()) << err.text;
    port = platform::LocalPort(listener, &err).value_or(0);
    ASSERT_NE(port, 0) << err.text;
    ASSERT_TRUE(platform::SetNonBlocking(listener, true, &err)) << err.text;
    // The listener is moved into the lambda, and `mutable` lets it be moved on into Serve; the
    // limits, handler and lifetime are members reached through `this`, so they must outlive the
    // thread, which TearDown ensures by joining it.
    server = std::thread([this, l = std::move(listener)]() mutable { Serve(std::move(l), limits, handler, lifetime); });
  }
  void TearDown() override {
    // Setting `stop` flips both lifetime callbacks at once; join then waits for Serve to return,
    // so no test leaves a server thread running.
    stop = true;
    if (server.joinable()) server.join();
  }

  Limits limits;
  // The handler echoes the method, the raw path and the body, so a case can see exactly what got
  // through: for "GET /a?q=1" with no body the answer is "GET /a " because the query is not part
  // of raw_path.
  Handler handler = [](const Request& r) {
    if (r.raw_path == "/throw") throw std::runtime_error("boom");
    // The X-Extra header lets a test check where extra headers land in the answer head.
    return Response{200, kTextType, r.method + " " + r.raw_path + " " + r.body, {}, {{"X-Extra", "1"}}};
  };
  std::atomic<bool> stop{false};
  // Both callbacks read the one `stop` flag, so they always change together.
  Lifetime lifetime{[this] { return !stop.load(); }, [this] { return stop.load(); }};
  std::uint16_t port = 0;
  std::thread server;
};

TEST_F(StrictServer, FramingErrorsGetTheirHttpAnswer) {
  // One slash plus 150 letters makes 151 bytes, over the 100-byte target limit.
  const std::string long_target = "/" + std::string(150, 'a');
  struct Case {
    const char* name;
    std::string request;
    int status;
    std::string body;
  };
  const Case cases[] = {
      {"sound GET", "GET /a?q=1 HTTP/1.1\r\nHost: x\r\n\r\n", 200, "GET /a "},
      {"sound POST", "POST /p HTTP/1.0\r\nContent-Length: 3\r\n\r\nabc", 200, "POST /p abc"},
      {"handler throws", "GET /throw HTTP/1.1\r\n\r\n", 500, "Internal Server Error"},
      {"no target", "GET\r\n\r\n", 400, "Bad Request"},
      {"no version", "GET /a\r\n\r\n", 400, "Bad Request"},
      {"words after the version", "GET /a HTTP/1.1 x\r\n\r\n", 400, "Bad Request"},
      {"two spaces", "GET  /a HTTP/1.1\r\n\r\n", 400, "Bad Request"},
      {"target not a path", "GET a HTTP/1.1\r\n\r\n", 400, "Bad Request"},
      {"unknown version", "GET /a HTTP/2.0\r\n\r\n", 400, "Bad Request"},
      {"method not a token", "G(T /a HTTP/1.1\r\n\r\n", 400, "Bad Request"},
      {"header without colon", "GET /a HTTP/1.1\r\nnonsense\r\n\r\n", 400, "Bad Request"},
      {"space before the colon", "GET /a HTTP/1.1\r\nHost : x\r\n\r\n", 400, "Bad Request"},
      {"folded header", "GET /a HTTP/1.1\r\nX-A: 1\r\n 2\r\n\r\n", 400, "Bad Request"},
      {"length not digits", "POST /p HTTP/1.1\r\nContent-Length: 12a\r\n\r\n", 400, "Bad Request"},
      {"length with a sign", "POST /p HTTP/1.1\r\nContent-Length: +3\r\n\r\nabc", 400, "Bad Request"},
      {"two lengths", "POST /p HTTP/1.1\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\nabcd", 400, "Bad Request"},
      {"length over the limit", "POST /p HTTP/1.1\r\nContent-Length: 1001\r\n\r\n", 413, "Payload Too Large"},
      {"huge length", "POST /p HTTP/1.1\r\nContent-Length: 99999999999999999999\r\n\r\n", 413, "Payload Too Large"},
      {"chunked body", "POST /p HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", 501, "Not Implemented"},
      {"long target", "GET " + long_target + " HTTP/1.1\r\n\r\n", 414, "URI Too Long"},
      {"long target, head unfinished", "GET " + long_target, 414, "URI Too Long"},
      {"long head, unfinished", "GET /a HTTP/1.1\r\nX: " + std::string(2100, 'a'), 431,
       "Request Header Fields Too Large"},
      {"long head", "GET /a HTTP/1.1\r\nX: " + std::string(2100, 'a') + "\r\n\r\n", 431,
       "Request Header Fields Too Large"},
      {"head stops coming", "GET /a HTTP/1.1\r\nHost: x\r\n", 408, "Request Timeout"},
      {"body stops coming", "POST /p HTTP/1.1\r\nContent-Length: 10\r\n\r\nabc", 408, "Request Timeout"},
  };
  // Each case opens a fresh connection, so a case's verdict cannot depend on an earlier one.
  for (const auto& c : cases) {
    HttpReply r = RawExchange(port, c.request);
    EXPECT_EQ(r.status, c.status) << c.name << "\n" << r.head;
    EXPECT_EQ(r.body, c.body) << c.name;
    // Error answers are checked byte for byte: a plain-text reason phrase and the fixed headers
    // only, with no X-Extra, because the handler never produced them; 200 answers are left out
    // since their head carries X-Extra.
    if (c.status != 200) {
      EXPECT_EQ(r.head, "HTTP/1.1 " + std::to_string(c.status) + " " + std::string(ReasonPhrase(c.status)) +
                            "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(c.body.size()) +
                            "\r\nCache-Control: no-store\r\nConnection: close")
          << c.name;
    }
  }
}

TEST_F(StrictServer, ExtraHeadersFollowTheFixedOnesAndHeadHasNoBody) {
  // 7 is the length of "GET /x ", and X-Extra comes after Connection.
  HttpReply get = RawExchange(port, "GET /x HTTP/1.1\r\n\r\n");
  EXPECT_EQ(get.head,
            "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 7\r\nCache-Control: no-store\r\n"
            "Connection: close\r\nX-Extra: 1");
  // The handler sees the method HEAD, so the body it builds is "HEAD /x " (8 bytes); the server
  // sends that length but none of the body.
  HttpReply head = RawExchange(port, "HEAD /x HTTP/1.1\r\n\r\n");
  EXPECT_EQ(head.status, 200);
  EXPECT_EQ(head.Header("Content-Length"), "8");  // the length the GET's body would have
  EXPECT_EQ(head.body, "");
}

TEST_F(StrictServer, PeersThatSendNothingOrStopHalfWayGetNoRequestThrough) {
  // A spare connection that never speaks is closed without an answer.
  platform::Socket idle = Connect(port);
  EXPECT_FALSE(ReadReply(idle).answered);
  // A body cut short by the peer closing its side is refused, not used.
  platform::Socket cut = Connect(port);
  SendAll(cut, "POST /p HTTP/1.1\r\nContent-Length: 10\r\n\r\nabc");
  ShutdownWrite(cut);
  // 400 rather than 408: the peer closing its side ends the read before the timeout can fire.
  EXPECT_EQ(ReadReply(cut).status, 400);
}

TEST(HttpServe, StopsAcceptingWhenToldAndReturns) {
  platform::IoError err;
  platform::Socket listener = platform::OpenTcpListener(0, &err, platform::ListenOn::kLoopback);
  ASSERT_TRUE(listener.valid()) << err.text;
  const std::uint16_t port = platform::LocalPort(listener, &err).value_or(0);
  ASSERT_TRUE(platform::SetNonBlocking(listener, true, &err)) << err.text;
  std::atomic<bool> accepting{true};
  Limits limits;
  // The second callback is left empty; only the first, which tells Serve to keep accepting, is
  // used here.
  Lifetime lifetime{[&] { return accepting.load(); }, {}};
  std::thread server([&, l = std::move(listener)]() mutable {
    Serve(std::move(l), limits, [](const Request&) { return Response{204, kTextType, ""}; }, lifetime);
  });
  EXPECT_EQ(RawExchange(port, "GET / HTTP/1.1\r\n\r\n").status, 204);
  accepting = false;
  server.join();  // returns once its listener is closed
  platform::Socket late = platform::ConnectLoopback(port, &err);
  // Once Serve has returned, nothing listens on the port any more, so a new connection fails.
  EXPECT_FALSE(late.valid());
}

}  // namespace
}  // namespace veldra::http
