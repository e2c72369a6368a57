// The server's life and its HTTP framing, over real sockets on 127.0.0.1.
#include <gtest/gtest.h>

#include <thread>

#include "wifi_test_support.h"

namespace veldra::wifi::testing {
namespace {

// Fails (and lets the caller stop) when `port` is already in use.
std::vector<platform::Socket> Occupy(std::uint16_t first, int count) {
  std::vector<platform::Socket> held;
  for (int i = 0; i < count; ++i) {
    platform::IoError err;
    held.push_back(platform::OpenTcpListener(static_cast<std::uint16_t>(first + i), &err));
    EXPECT_TRUE(held.back().valid()) << "port " << first + i << " busy";
  }
  return held;
}

TEST(WifiServerStart, TakesTheNextPortWhenTheFirstIsBusy) {
  std::uint16_t base = FreePortRun(3);
  auto held = Occupy(base, 1);
  TestRuntime t;
  Json status = StartServer(*t.rt, base, "");
  EXPECT_EQ(status["port"], base + 1);
  EXPECT_EQ(status["actif"], true);
  EXPECT_EQ(status["url_base"], "http://127.0.0.1:" + std::to_string(base + 1));
  EXPECT_EQ(Get(base + 1, "/api/wifi/info").status, 200);

  // A second start while running keeps the running server and its port.
  Json again = StartServer(*t.rt, base + 2, "");
  EXPECT_EQ(again["port"], base + 1);
  EXPECT_EQ(again["actif"], true);
}

TEST(WifiServerStart, FallsBackToASystemPortAfterTenBusyOnes) {
  std::uint16_t base = FreePortRun(10);
  auto held = Occupy(base, 10);
  TestRuntime t;
  std::uint16_t port = StartServer(*t.rt, base, "")["port"];
  EXPECT_TRUE(port < base || port >= base + 10) << port;
  EXPECT_EQ(Get(port, "/api/wifi/info").status, 200);
}

TEST(WifiServerStart, TriesNoPortAbove65534) {
  // 65530..65534 busy: the next candidate would be 65535, which is never tried.
  std::vector<platform::Socket> held;
  for (int p = 65530; p <= 65534; ++p) {
    platform::IoError err;
    held.push_back(platform::OpenTcpListener(static_cast<std::uint16_t>(p), &err));
    if (!held.back().valid()) GTEST_SKIP() << "port " << p << " in use on this machine";
  }
  platform::IoError err;
  platform::Socket probe = platform::OpenTcpListener(65535, &err);
  if (!probe.valid()) GTEST_SKIP() << "port 65535 in use on this machine";
  probe.Close();
  TestRuntime t;
  std::uint16_t port = StartServer(*t.rt, 65530, "")["port"];
  EXPECT_LT(port, 65530);
}

TEST(WifiServerStart, PortZeroMeansTheDefaultPort) {
  TestRuntime t;
  std::uint16_t port = StartServer(*t.rt, 0, "")["port"];
  // 47820, or one of the next nine if something on this machine holds it.
  EXPECT_GE(port, 47820);
  EXPECT_LE(port, 47829);
}

TEST(WifiServerStart, StatusBeforeAndAfterStop) {
  TestRuntime t;
  Json before = ServerStatus(*t.rt);
  EXPECT_EQ(before, (Json{{"actif", false}, {"ip", "127.0.0.1"}, {"port", 47820}, {"url_base", ""},
                          {"sessions", Json::array()}, {"revision", 1}}));
  std::uint16_t port = t.Start(Json::object());
  StopServer(*t.rt);
  Json after = ServerStatus(*t.rt);
  EXPECT_EQ(after["actif"], false);
  EXPECT_EQ(after["port"], port);
  EXPECT_EQ(after["url_base"], "");
  // The listener goes away shortly after the flag is cleared.
  bool refused = false;
  for (int i = 0; i < 200 && !refused; ++i) {
    platform::IoError err;
    refused = !platform::ConnectLoopback(port, &err).valid();
    if (!refused) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(refused);
  // And a new start opens a listener again.
  std::uint16_t again = t.Start(Json::object());
  EXPECT_EQ(Get(again, "/api/wifi/info").status, 200);
}

TEST(WifiServerStart, AnnouncedAddressSkipsUnusableOnes) {
  struct Case {
    const char* ip;
    bool usable;
  };
  const Case cases[] = {{"192.168.1.23", true}, {"10.0.0.5", true},   {"127.0.0.1", false},
                        {"127.8.9.1", false},   {"0.0.0.0", false},   {"169.254.3.4", false},
                        {"169.253.3.4", true},  {"fe80::1", false},   {"1.2.3", false}};
  for (const auto& c : cases) EXPECT_EQ(IsAnnounceable(c.ip), c.usable) << c.ip;
  // Loopback only: the probe finds no LAN address.
  EXPECT_EQ(AnnouncedAddress({{"127.0.0.1", 80}}), "127.0.0.1");
  EXPECT_EQ(AnnouncedAddress({}), "127.0.0.1");
}

class WifiFraming : public ::testing::Test {
 protected:
  void SetUp() override { port = t.Start(Json{{"app_nom", "VELDRA Ondivo"}}); }
  TestRuntime t{[](WifiConfig& c) {
    c.io_timeout_ms = 300;
    c.head_deadline_ms = 800;
    c.assets.embedded = [](std::string_view path) -> std::optional<AssetData> {
      if (path == "index.html") return AssetData{"<html><head><title>t</title></head><body></body></html>", "text/html"};
      return std::nullopt;
    };
  }};
  std::uint16_t port = 0;
};

TEST_F(WifiFraming, EveryResponseHasExactlyFiveHeaders) {
  struct Case {
    std::string request;
    int status;
    std::string content_type;
  };
  const Case cases[] = {
      {"GET /api/wifi/info HTTP/1.1\r\n\r\n", 200, "application/json; charset=utf-8"},
      {"GET / HTTP/1.1\r\n\r\n", 200, "text/html; charset=utf-8"},
      {"GET /absent.js HTTP/1.1\r\n\r\n", 404, "text/plain"},
      {"OPTIONS /api/wifi/mutate HTTP/1.1\r\n\r\n", 204, "text/plain"},
      {"PUT /api/wifi/mutate HTTP/1.1\r\n\r\n", 405, "text/plain"},
      {"GET /api/wifi/snapshot HTTP/1.1\r\n\r\n", 401, "application/json; charset=utf-8"},
  };
  for (const auto& c : cases) {
    HttpReply r = RawExchange(port, c.request);
    ASSERT_EQ(r.header_lines.size(), 4u) << c.request << r.head;  // plus the status line
    std::string reason(ReasonPhrase(c.status));
    EXPECT_EQ(r.head, "HTTP/1.1 " + std::to_string(c.status) + " " + reason + "\r\nContent-Type: " + c.content_type +
                          "\r\nContent-Length: " + std::to_string(r.body.size()) +
                          "\r\nCache-Control: no-store\r\nConnection: close")
        << c.request;
  }
}

TEST_F(WifiFraming, MethodRules) {
  struct Case {
    std::string method;
    std::string path;
    int status;
    std::string body_start;
  };
  const Case cases[] = {
      {"OPTIONS", "/nimporte/ou", 204, ""},
      {"PUT", "/api/wifi/mutate", 405, "Method Not Allowed"},
      {"DELETE", "/", 405, "Method Not Allowed"},
      {"get", "/api/wifi/info", 405, "Method Not Allowed"},  // methods are case-sensitive
      {"POST", "/api/wifi/info", 405, "Method Not Allowed"},
      {"GET", "/api/wifi/login", 200, "<html>"},  // a POST route read with GET gets the page
      {"HEAD", "/api/wifi/info", 200, "<html>"},  // HEAD never reaches a route
      {"GET", "/api%2Fwifi%2Finfo", 200, "{\"mode_principal\":true"},
      {"GET", "/api/wifi/info?x=1", 200, "{\"mode_principal\":true"},
  };
  for (const auto& c : cases) {
    HttpReply r = RawExchange(port, c.method + " " + c.path + " HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(r.status, c.status) << c.method << " " << c.path;
    EXPECT_EQ(r.body.substr(0, c.body_start.size()), c.body_start) << c.method << " " << c.path;
    if (c.body_start.empty()) {
      EXPECT_EQ(r.body, "");
    }
  }
  // HEAD is answered exactly like GET, body included.
  EXPECT_EQ(Get(port, "/equipe", "", "HEAD").body, Get(port, "/equipe").body);
}

TEST_F(WifiFraming, MalformedHeadsGetNoAnswer) {
  const std::string cases[] = {
      "GET\r\n\r\n",
      "\r\n\r\n",
      "   \r\nHost: x\r\n\r\n",
      "GET /api/wifi/info HTTP/1.1\r\nX: " + std::string(70000, 'a'),  // no blank line in 65 535 bytes
  };
  for (const auto& request : cases) {
    HttpReply r = RawExchange(port, request);
    EXPECT_FALSE(r.answered) << request.substr(0, 40);
  }
  // A large head that does end in time is answered.
  HttpReply big = RawExchange(port, "GET /api/wifi/info HTTP/1.1\r\nX: " + std::string(60000, 'a') + "\r\n\r\n");
  EXPECT_EQ(big.status, 200);
}

TEST_F(WifiFraming, ContentLengthRules) {
  const std::string body = R"({"identifiant":"absent","pin_hash_hex":"x"})";
  struct Case {
    std::string length;
    std::string sent;
    const char* expected;
  };
  const Case cases[] = {
      // "12a" counts as 0: the body is not read and the login sees no identifiant.
      {"12a", body, "Identifiant introuvable sur l'appareil maître."},
      {"+" + std::to_string(body.size()), body, "Identifiant introuvable sur l'appareil maître."},
      // The body is cut to the length given: 10 bytes are not JSON.
      {"10", body, "Identifiant introuvable sur l'appareil maître."},
  };
  for (const auto& c : cases) {
    HttpReply r = RawExchange(port, "POST /api/wifi/login HTTP/1.1\r\nContent-Length: " + c.length + "\r\n\r\n" + c.sent);
    EXPECT_EQ(r.status, 401) << c.length;
    EXPECT_EQ(r.JsonBody()["erreur"], c.expected) << c.length;
  }
  // A body shorter than announced is used as it is once the peer stops
  // sending (here: it closes its side); 5 000 000 is read as the 4 MiB cap.
  platform::Socket s = Connect(port);
  std::string join = R"({"code":"000000"})";
  SendAll(s, "POST /api/wifi/rejoindre HTTP/1.1\r\nContent-Length: 5000000\r\n\r\n" + join);
  ShutdownWrite(s);
  HttpReply r = ReadReply(s);
  EXPECT_EQ(r.status, 404);
  EXPECT_EQ(r.JsonBody()["erreur"], "Code d'invitation introuvable sur l'appareil maître.");
  // Same when it merely falls silent.
  platform::Socket quiet = Connect(port);
  SendAll(quiet, "POST /api/wifi/rejoindre HTTP/1.1\r\nContent-Length: 100\r\n\r\n" + join);
  EXPECT_EQ(ReadReply(quiet).status, 404);
}

TEST_F(WifiFraming, TricklingPeerIsCutOffWithoutAnswer) {
  platform::Socket s = Connect(port);
  const std::string head = "GET /api/wifi/info HTTP/1.1\r\nX-Slow: " + std::string(200, 'a') + "\r\n\r\n";
  // One byte every 100 ms: each read is well within the silence allowance,
  // but the head as a whole takes far longer than its deadline.
  bool server_closed = false;
  for (std::size_t i = 0; i < head.size() && !server_closed; ++i) {
    if (!SendAll(s, head.substr(i, 1))) {
      server_closed = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const int n = ByteNow(s);
    if (n == 0 || n == -2) server_closed = true;
    ASSERT_LE(n, 0) << "no answer expected";
  }
  EXPECT_TRUE(server_closed);
}

TEST(WifiServerLimits, IdleConnectionsDoNotHoldOthersUp) {
  TestRuntime t([](WifiConfig& c) {
    c.io_timeout_ms = 60000;
    c.head_deadline_ms = 60000;
  });
  std::uint16_t port = t.Start(Json::object());
  std::vector<platform::Socket> idle;
  for (int i = 0; i < 300; ++i) {
    idle.push_back(Connect(port));
    SendAll(idle.back(), "GET /api/wifi/info HTTP/1.1\r\n");  // never finished
  }
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Get(port, "/api/wifi/info").status, 200);
  // They were all still held open meanwhile.
  int open = 0;
  for (const auto& s : idle) open += ByteNow(s) == -1;
  EXPECT_EQ(open, 300);
}

TEST(WifiServerLimits, OldestWaitingConnectionMakesRoom) {
  TestRuntime t([](WifiConfig& c) {
    c.max_connections = 8;
    c.io_timeout_ms = 60000;
    c.head_deadline_ms = 60000;
  });
  std::uint16_t port = t.Start(Json::object());
  std::vector<platform::Socket> idle;
  for (int i = 0; i < 20; ++i) {
    idle.push_back(Connect(port));
    SendAll(idle.back(), "GET /");
  }
  EXPECT_EQ(Get(port, "/api/wifi/info").status, 200);
  // The first idle ones were dropped to make room.
  SetReceiveTimeout(idle.front().fd(), 5000);
  EXPECT_FALSE(ReadReply(idle.front()).answered);
}

// Peers that send a whole head and then trickle their body are no more able
// to lock others out than peers that trickle their head.
TEST(WifiServerLimits, OldestConnectionWithoutARequestMakesRoomWhateverItIsSending) {
  TestRuntime t([](WifiConfig& c) {
    c.max_connections = 8;
    c.io_timeout_ms = 60000;
    c.head_deadline_ms = 60000;
  });
  std::uint16_t port = t.Start(Json::object());
  std::vector<platform::Socket> slow;
  for (int i = 0; i < 20; ++i) {
    slow.push_back(Connect(port));
    SendAll(slow.back(), "POST /api/wifi/rejoindre HTTP/1.1\r\nContent-Length: 1000\r\n\r\n{\"code\":");
  }
  // Time for the server to read their heads (ordering only, not measured).
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Get(port, "/api/wifi/info").status, 200) << i;
  SetReceiveTimeout(slow.front().fd(), 5000);
  EXPECT_FALSE(ReadReply(slow.front()).answered) << "the oldest was dropped to make room";
}

// Bodies being read share one budget: one that does not fit is refused with
// 413 at once, and the room comes back when a body is done with.
TEST(WifiServerLimits, BodiesBeyondTheSharedBudgetAreRefused) {
  TestRuntime t([](WifiConfig& c) {
    c.body_budget_bytes = 1'000'000;
    c.io_timeout_ms = 60000;
    c.head_deadline_ms = 60000;
  });
  std::uint16_t port = t.Start(Json::object());
  auto head = [](std::size_t length) {
    return "POST /api/wifi/rejoindre HTTP/1.1\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n";
  };
  platform::Socket first = Connect(port);
  SendAll(first, head(600'000) + "{\"code\":");
  // Time for the server to read the first head (ordering only, not measured).
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  HttpReply refused = RawExchange(port, head(600'000) + "{}");
  EXPECT_EQ(refused.status, 413);
  EXPECT_EQ(refused.head.substr(0, refused.head.find("\r\n")), "HTTP/1.1 413 Payload Too Large");
  EXPECT_EQ(refused.JsonBody(),
            (Json{{"ok", false},
                  {"erreur", "L'appareil maître reçoit trop de données à la fois. Réessayez dans un instant."}}));
  // Small bodies still fit beside it.
  EXPECT_EQ(Post(port, "/api/wifi/rejoindre", Json{{"code", "000000"}}).status, 404);
  // Once the first body is over (its peer stops), the room is there again.
  ShutdownWrite(first);
  EXPECT_EQ(ReadReply(first).status, 404);
  std::string body = Json{{"code", "000000"}}.dump();
  body.resize(600'000, ' ');
  EXPECT_EQ(RawExchange(port, head(body.size()) + body).status, 404);
}

TEST(WifiServerLimits, ManyClientsAtOnceAllGetAnswers) {
  TestRuntime t;
  std::uint16_t port = t.Start(Json::object());
  std::atomic<int> answered{0};
  std::vector<std::thread> clients;
  for (int c = 0; c < 16; ++c) {
    clients.emplace_back([&] {
      for (int i = 0; i < 25; ++i) {
        if (Get(port, "/api/wifi/info").status == 200) answered.fetch_add(1);
      }
    });
  }
  for (auto& c : clients) c.join();
  EXPECT_EQ(answered.load(), 16 * 25);
}

TEST(WifiServerLimits, SlowReaderOfALargeAnswerDoesNotStallOthers) {
  TestRuntime t([](WifiConfig& c) { c.io_timeout_ms = 60000; });
  Json records = Json::array();
  for (int i = 0; i < 20000; ++i) records.push_back({{"id", "r" + std::to_string(i)}, {"note", std::string(400, 'n')}});
  Json accounts = Json::array({{{"id", "u1"}, {"identifiant", "a"}, {"role", "gestionnaire"}, {"actif", true},
                                {"pin_hash_hex", "p"}}});
  std::uint16_t port = t.Start(Json{{"comptes", accounts}, {"tables", {{"ventes", records}}}});
  std::string token = Post(port, "/api/wifi/login", Json{{"identifiant", "a"}, {"pin_hash_hex", "p"}}).JsonBody()["token"];
  ASSERT_EQ(token.size(), 64u);

  // Ask for ~8 MB and read none of it.
  std::vector<platform::Socket> stalled;
  for (int i = 0; i < 6; ++i) {
    stalled.push_back(Connect(port));
    SendAll(stalled.back(), "GET /api/wifi/snapshot HTTP/1.1\r\nAuthorization: Bearer " + token + "\r\n\r\n");
  }
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(Get(port, "/api/wifi/info").status, 200);
    EXPECT_EQ(Post(port, "/api/wifi/mutate",
                   Json{{"op_uuid", "op" + std::to_string(i)}, {"type", "upsert"}, {"table", "ventes"},
                        {"record", {{"id", "new" + std::to_string(i)}}}},
                   token)
                  .status,
              200);
  }
  // The stalled readers still get their whole answer when they read.
  HttpReply r = ReadReply(stalled.front());
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body.size(), std::stoul(r.Header("Content-Length")));
}

}  // namespace
}  // namespace veldra::wifi::testing
