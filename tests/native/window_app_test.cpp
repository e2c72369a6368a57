// The app window's loopback server over real sockets through the HTTP core:
// who may call the bridge, the single-use launch link, the page it serves,
// the second start's request; and the browser's argument vector.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <thread>

#include "host/file_commands.h"
#include "host/window_app_instance.h"
#include "host/window_app_launch.h"
#include "host/window_app_server.h"
#include "http/server.h"
#include "wifi_test_support.h"

namespace veldra {
namespace {

using wifi::testing::HttpReply;
using wifi::testing::RawExchange;

// The instance key: the server is built with it, the instance file stores it, and AskRunningHost
// must present it.
constexpr char kKey[] = "cle-de-cette-instance";

class AppServer : public ::testing::Test {
 protected:
  void SetUp() override {
    // The file commands only record their target instead of opening anything, and return no error,
    // so tests can count what ran.
    AddFileCommands(commands_, [this](const std::string& target) -> std::optional<std::string> {
      opened_.push_back(target);
      return std::nullopt;
    });
    AppServerHooks hooks;
    hooks.open_window = [this] {
      ++windows_;
      return true;
    };
    server_ = std::make_unique<AppWindowServer>(commands_, EmbeddedAssets(), kKey, std::move(hooks));
    platform::IoError err;
    // Port 0 on loopback gives a port the system chooses, read back at once so tests know where to
    // connect.
    platform::Socket listener = platform::OpenTcpListener(0, &err, platform::ListenOn::kLoopback);
    ASSERT_TRUE(listener.valid()) << err.text;
    port_ = platform::LocalPort(listener, &err).value_or(0);
    ASSERT_NE(port_, 0) << err.text;
    ASSERT_TRUE(platform::SetNonBlocking(listener, true, &err)) << err.text;
    // The listener is moved into the lambda, which is mutable so the listener can be moved again
    // into Serve on the serving thread.
    thread_ = std::thread([this, l = std::move(listener)]() mutable {
      // Both callbacks read stop_, so setting it in TearDown is what lets Serve return.
      http::Serve(std::move(l), AppWindowLimits(), [this](const http::Request& r) { return server_->Handle(r); },
                  {[this] { return !stop_.load(); }, [this] { return stop_.load(); }});
    });
  }
  void TearDown() override {
    // stop_ must be set before the join, or the join would wait on a loop that never ends.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }

  // The defaults describe the call the app's own page makes (POST to the bridge, our host name and
  // origin); the cases change one field at a time, and the cookie is absent until a test adds one.
  struct Call {
    std::string method = "POST";
    std::string target = std::string(kAppBridgePath);
    std::optional<std::string> host = std::string(kAppHostName);
    std::optional<std::string> origin = std::string(kAppOrigin);
    std::optional<std::string> cookie = std::nullopt;
    std::string body = {};
  };

  HttpReply Send(const Call& c) {
    std::string req = c.method + " " + c.target + " HTTP/1.1\r\n";
    if (c.host) req += "Host: " + *c.host + "\r\n";
    if (c.origin) req += "Origin: " + *c.origin + "\r\n";
    if (c.cookie) req += "Cookie: " + *c.cookie + "\r\n";
    // An OPTIONS call gets the header of a browser preflight.
    if (c.method == "OPTIONS") req += "Access-Control-Request-Method: POST\r\n";
    // Content-Type and Content-Length go on every request, with 0 for an empty body.
    req += "Content-Type: text/plain;charset=UTF-8\r\nContent-Length: " + std::to_string(c.body.size()) + "\r\n\r\n";
    return RawExchange(port_, req + c.body);
  }

  // Follows a fresh launch link as the browser does: the cookie it sets.
  std::string OpenSession() {
    // value() throws if no launch path is handed out, which fails the test.
    const std::string path = server_->NewLaunchPath().value();
    const HttpReply r = Send({"GET", path, std::string(kAppHostName), std::nullopt, std::nullopt, ""});
    EXPECT_EQ(r.status, 303) << r.head;
    EXPECT_EQ(r.Header("Location"), "/");
    const std::string set = r.Header("Set-Cookie");
    EXPECT_NE(set.find("; HttpOnly"), std::string::npos) << set;
    EXPECT_NE(set.find("; SameSite=Strict"), std::string::npos) << set;
    // Only the "name=value" part before the first ';' is kept, the form a browser sends back in
    // Cookie.
    return set.substr(0, set.find(';'));
  }

  static bool HasCorsHeader(const HttpReply& r) {
    for (const auto& line : r.header_lines) {
      // rfind with position 0 is a prefix test: any header starting with "Access-Control-" counts.
      if (line.rfind("Access-Control-", 0) == 0) return true;
    }
    return false;
  }

  CommandTable commands_;
  std::vector<std::string> opened_;
  // The window hook runs on the serving thread, so the count is atomic.
  std::atomic<int> windows_{0};
  std::unique_ptr<AppWindowServer> server_;
  std::atomic<bool> stop_{false};
  std::uint16_t port_ = 0;
  std::thread thread_;
};

// A bridge body that runs the external-link command with a URL the server accepts.
const std::string kOpenLink = R"({"cmd":"ouvrir_url_externe","args":{"url":"https://wa.me/22890000000"}})";

TEST_F(AppServer, OnlyOurPageWithItsSessionReachesTheBridge) {
  const std::string cookie = OpenSession();
  const std::string direct_host = "127.0.0.1:" + std::to_string(port_);
  struct Case {
    const char* name;
    Call call;
    int status;
  };
  // Every case refuses; a bad host, origin or session gives 403, and a wrong method on the bridge,
  // preflights included, gives 405.
  const Case cases[] = {
      {"no cookie", {.body = kOpenLink}, 403},
      {"wrong session", {.cookie = std::string(kAppSessionCookie) + "=0123abcd", .body = kOpenLink}, 403},
      {"cookie of another name", {.cookie = "autre=" + cookie.substr(cookie.find('=') + 1), .body = kOpenLink}, 403},
      {"our port called directly", {.host = direct_host, .cookie = cookie, .body = kOpenLink}, 403},
      {"a rebound name", {.host = "attaquant.example", .cookie = cookie, .body = kOpenLink}, 403},
      {"our name with a port", {.host = std::string(kAppHostName) + ":80", .cookie = cookie, .body = kOpenLink}, 403},
      {"no Host", {.host = std::nullopt, .cookie = cookie, .body = kOpenLink}, 403},
      {"foreign origin", {.origin = "http://127.0.0.2:5173", .cookie = cookie, .body = kOpenLink}, 403},
      {"opaque origin", {.origin = "null", .cookie = cookie, .body = kOpenLink}, 403},
      {"no origin", {.origin = std::nullopt, .cookie = cookie, .body = kOpenLink}, 403},
      {"preflight", {.method = "OPTIONS", .origin = "http://127.0.0.2:5173", .cookie = cookie}, 405},
      {"preflight from our own page", {.method = "OPTIONS", .cookie = cookie}, 405},
      {"GET on the bridge", {.method = "GET", .cookie = cookie}, 405},
  };
  for (const auto& c : cases) {
    const HttpReply r = Send(c.call);
    EXPECT_EQ(r.status, c.status) << c.name << "\n" << r.head;
    EXPECT_FALSE(HasCorsHeader(r)) << c.name;
    // No "ok" key in the body means no command reply came back.
    EXPECT_EQ(r.body.find("\"ok\""), std::string::npos) << c.name << ": a command answered";
  }
  // With opened_ still empty, each refusal happened before the command ran.
  EXPECT_TRUE(opened_.empty()) << "a refused call ran the command";

  // The same call as our page makes it runs the real command.
  const HttpReply good = Send({.cookie = "autre=1; " + cookie, .body = kOpenLink});
  ASSERT_EQ(good.status, 200) << good.head;
  EXPECT_FALSE(HasCorsHeader(good));
  // result is null because the recording callback returned no error text.
  EXPECT_EQ(good.JsonBody(), Json::parse(R"({"ok":true,"result":null})")) << good.body;
  EXPECT_EQ(opened_, std::vector<std::string>{"https://wa.me/22890000000"});
  const HttpReply refused_link =
      Send({.cookie = cookie, .body = R"({"cmd":"ouvrir_url_externe","args":{"url":"https://exemple.com/"}})"});
  // A URL outside the accepted ones reaches the command but comes back with this exact error text.
  EXPECT_EQ(refused_link.JsonBody().value("error", ""),
            "Seule l'ouverture volontaire de WhatsApp ou des Pass officiels VELDRA est autorisée.");
}

TEST_F(AppServer, LargeFilesCrossTheBridgeUpToItsOwnLimit) {
  const std::string cookie = OpenSession();
  // Above the Wi-Fi exchange's 4 MiB: a backup or a PDF with pictures.
  const std::string padding(6u << 20, 'A');
  const HttpReply large = Send(
      {.cookie = cookie,
       .body = R"({"cmd":"ouvrir_url_externe","args":{"url":"https://wa.me/22890000000","remplissage":")" + padding + "\"}}"});
  ASSERT_EQ(large.status, 200) << large.head;
  EXPECT_EQ(opened_, std::vector<std::string>{"https://wa.me/22890000000"});

  // Beyond the limit the head alone is refused, before any byte of the body.
  const std::string head = "POST " + std::string(kAppBridgePath) + " HTTP/1.1\r\nHost: " + std::string(kAppHostName) +
                           "\r\nOrigin: " + std::string(kAppOrigin) + "\r\nCookie: " + cookie +
                           "\r\nContent-Length: " + std::to_string(kAppBridgeMaxBodyBytes + 1) + "\r\n\r\n";
  // RawExchange sends nothing after the head, so this 413 comes from the head alone.
  EXPECT_EQ(RawExchange(port_, head).status, 413);
  // Still only the one earlier call has run a command.
  EXPECT_EQ(opened_.size(), 1u);
}

TEST_F(AppServer, TheLaunchLinkServesOnceAndOnlyUnderOurName) {
  const std::string path = server_->NewLaunchPath().value();
  ASSERT_EQ(path.rfind(kAppLaunchPrefix, 0), 0u);
  // The launch path is the prefix followed by exactly 64 characters.
  EXPECT_EQ(path.size(), kAppLaunchPrefix.size() + 64) << "a 256-bit secret";
  EXPECT_NE(server_->NewLaunchPath(), path) << "every launch gets its own";

  // Another name first: refused, and the link is not used up by it.
  const HttpReply elsewhere = Send({"GET", path, "127.0.0.1:" + std::to_string(port_), std::nullopt, std::nullopt, ""});
  EXPECT_EQ(elsewhere.status, 403);
  EXPECT_TRUE(elsewhere.Header("Set-Cookie").empty());

  const HttpReply first = Send({"GET", path, std::string(kAppHostName), std::nullopt, std::nullopt, ""});
  ASSERT_EQ(first.status, 303) << first.head;
  const std::string cookie = first.Header("Set-Cookie").substr(0, first.Header("Set-Cookie").find(';'));

  // Replaying the link that already handed out a session is refused and sets no cookie.
  const HttpReply replay = Send({"GET", path, std::string(kAppHostName), std::nullopt, std::nullopt, ""});
  EXPECT_EQ(replay.status, 403);
  EXPECT_TRUE(replay.Header("Set-Cookie").empty());
  // A well-formed link that was never issued is refused as well.
  const HttpReply unknown =
      Send({"GET", std::string(kAppLaunchPrefix) + std::string(64, 'a'), std::string(kAppHostName), std::nullopt,
            std::nullopt, ""});
  EXPECT_EQ(unknown.status, 403);

  // The session it handed out works; the link itself never was one.
  EXPECT_EQ(Send({.cookie = cookie, .body = kOpenLink}).status, 200);
  const std::string secret = path.substr(kAppLaunchPrefix.size());
  // The link's secret, offered as a session cookie value, is refused, so the session is a
  // different value.
  EXPECT_EQ(Send({.cookie = std::string(kAppSessionCookie) + "=" + secret, .body = kOpenLink}).status, 403);
}

TEST_F(AppServer, ThePageLoadsTheBridgeBeforeItsOwnScripts) {
  // The page is served only under our host name; the last check in this test shows the numeric
  // address refused.
  const HttpReply page = Send({"GET", "/", std::string(kAppHostName), std::nullopt, std::nullopt, ""});
  ASSERT_EQ(page.status, 200) << page.head;
  EXPECT_FALSE(page.Header("Content-Security-Policy").empty());
  const std::size_t bridge = page.body.find("<script src=\"/hote/pont.js\"></script>");
  const std::size_t module = page.body.find("<script type=\"module\"");
  ASSERT_NE(bridge, std::string::npos) << page.body.substr(0, 2000);
  ASSERT_NE(module, std::string::npos);
  // A plain script runs before a module script, so the bridge is in place before the page's own
  // code uses it.
  EXPECT_LT(bridge, module);
  EXPECT_EQ(page.body.find("/hote/autotest.js"), std::string::npos) << "the self-test only with --self-test";

  const HttpReply script = Send({"GET", "/hote/pont.js", std::string(kAppHostName), std::nullopt, std::nullopt, ""});
  EXPECT_EQ(script.status, 200);
  EXPECT_EQ(script.Header("Content-Type"), "text/javascript; charset=utf-8");
  // The served bridge script names its endpoint and the global it defines.
  EXPECT_NE(script.body.find("'/hote/pont'"), std::string::npos);
  EXPECT_NE(script.body.find("veldraHote"), std::string::npos);
  // Without the self-test option the self-test script is neither linked nor served.
  EXPECT_EQ(Send({"GET", "/hote/autotest.js", std::string(kAppHostName), std::nullopt, std::nullopt, ""}).status, 404);
  EXPECT_EQ(Send({"GET", "/", "127.0.0.1:" + std::to_string(port_), std::nullopt, std::nullopt, ""}).status, 403);
}

TEST_F(AppServer, ASecondStartGetsAWindowWithTheKeyOnly) {
  testing::TempDir dir("veldra-app-");
  const auto file = AppInstanceFile(dir.path());
  // The instance file records this server's port and key, the pair a second start reads back.
  ASSERT_TRUE(WriteAppInstance(file, {port_, kKey}).ok());
#ifndef _WIN32
  testing::ExpectOwnerOnly(file);
#endif
  const auto read = ReadAppInstance(file);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->port, port_);

  // The right key opens one window through the hook; a wrong or empty key is refused and the count
  // stays at 1.
  EXPECT_TRUE(AskRunningHost(*read, std::chrono::seconds(30)));
  EXPECT_EQ(windows_.load(), 1);
  EXPECT_FALSE(AskRunningHost({port_, "une-autre-cle"}, std::chrono::seconds(30)));
  EXPECT_FALSE(AskRunningHost({port_, ""}, std::chrono::seconds(30)));
  // A page cannot ask, even knowing the key: it always sends its origin.
  const HttpReply from_page = Send({.target = std::string(kAppInstancePath), .body = kKey});
  EXPECT_EQ(from_page.status, 403);
  EXPECT_EQ(windows_.load(), 1);

  // Removal only happens when the given key matches the stored one.
  RemoveAppInstance(file, "une-autre-cle");
  EXPECT_TRUE(ReadAppInstance(file)) << "a later host's file is left alone";
  RemoveAppInstance(file, kKey);
#ifdef _WIN32
  // Wine does not resolve the OWNER RIGHTS entry of an owner-only file: it
  // refuses to delete it (Windows deletes it).
  if (testing::UnderWine()) {
    std::printf("[ WINE     ] removal of the owner-only instance file skipped: Wine denies it\n");
    return;
  }
#endif
  // After removal with the matching key, nothing valid can be read.
  EXPECT_FALSE(ReadAppInstance(file));
}

TEST(AppInstance, StaleOrForeignFilesAreIgnored) {
  testing::TempDir dir("veldra-app-");
  const auto file = AppInstanceFile(dir.path());
  // Each file is rejected: empty, not an object, port 0, a port over 65535 or negative, an empty
  // key, or a port given as a string.
  for (const char* content : {"", "{}", "[1]", R"({"port":0,"cle":"x"})", R"({"port":70000,"cle":"x"})",
                              R"({"port":-5,"cle":"x"})", R"({"port":4000,"cle":""})", R"({"port":"4000","cle":"x"})"}) {
    testing::WriteFile(file, content);
    EXPECT_FALSE(ReadAppInstance(file)) << content;
  }
  // Nothing listens on a port that was just freed: the start goes on alone.
  platform::IoError err;
  std::uint16_t freed = 0;
  {
    platform::Socket s = platform::OpenTcpListener(0, &err, platform::ListenOn::kLoopback);
    freed = platform::LocalPort(s, &err).value_or(0);
  }
  ASSERT_NE(freed, 0);
  // A host that cannot be reached means false, and the start carries on by itself.
  EXPECT_FALSE(AskRunningHost({freed, kKey}, std::chrono::seconds(30)));
}

TEST(AppLaunchArguments, OwnProfileAppModeAndOurNameOnTheChosenPort) {
  AppLaunch launch;
  launch.profile_dir = std::filesystem::path("/donnees") / "navigateur";
  launch.port = 40123;
  launch.start_path = "/lancement/abc";
  launch.width = 1200;
  launch.height = 800;
  // The vector is compared whole, so both the order and each argument's exact text matter; the
  // resolver rule maps our host name to the loopback port.
  const std::vector<std::string> expected = {
      "--user-data-dir=" + launch.profile_dir.string(),
      "--app=http://ondivo.localhost/lancement/abc",
      "--window-size=1200,800",
      "--host-resolver-rules=MAP ondivo.localhost 127.0.0.1:40123",
      "--no-proxy-server",
      "--no-first-run",
      "--no-default-browser-check",
      "--disable-sync",
      "--disable-background-networking",
      "--disable-component-update",
      "--password-store=basic",
  };
  EXPECT_EQ(AppBrowserArguments(launch), expected);

  // The debug port and the extra arguments are appended after the fixed list, in that order.
  launch.debug_port = 9333;
  launch.extra = {"--no-sandbox"};
  auto with_tests = expected;
  with_tests.push_back("--remote-debugging-port=9333");
  with_tests.push_back("--no-sandbox");
  EXPECT_EQ(AppBrowserArguments(launch), with_tests);
}

TEST(AppLaunchArguments, TestSwitchesComeOnlyFromTheirVariables) {
  testing::EnvOverride env;
  struct Case {
    std::optional<std::string> port;
    std::optional<std::string> args;
    std::optional<std::uint16_t> debug_port;
    std::vector<std::string> extra;
    bool warned;
  };
  // Valid values are applied and args split on runs of spaces; 0, 70000 and "92x" give a warning
  // and no extra arguments; empty strings act like unset, with no warning.
  const Case cases[] = {
      {std::nullopt, std::nullopt, std::nullopt, {}, false},
      {"9222", "--no-sandbox  --disable-gpu", 9222, {"--no-sandbox", "--disable-gpu"}, false},
      {"0", std::nullopt, std::nullopt, {}, true},
      {"70000", std::nullopt, std::nullopt, {}, true},
      {"92x", "rm -rf", std::nullopt, {}, true},
      {"", "", std::nullopt, {}, false},
  };
  for (const auto& c : cases) {
    env.Set("VELDRA_APP_BROWSER_DEBUG_PORT", c.port);
    env.Set("VELDRA_APP_BROWSER_ARGS", c.args);
    AppLaunch launch;
    std::string warning;
    ReadLaunchTestSettings(launch, warning);
    EXPECT_EQ(launch.debug_port, c.debug_port) << c.port.value_or("(unset)");
    EXPECT_EQ(launch.extra, c.extra) << c.args.value_or("(unset)");
    EXPECT_EQ(!warning.empty(), c.warned) << warning;
  }
}

TEST(AppWindowOption, AloneOrWithTheSelfTestOnly) {
  // Combining --app-window with --serve or --bridge-stdio makes the executable exit with code 2.
  for (const char* other : {"--serve", "--bridge-stdio"}) {
    testing::Child host({VELDRA_EXECUTABLE, "--app-window", other}, {});
    EXPECT_EQ(host.Wait(), 2) << other;
  }
}

#ifndef _WIN32
// The real host with a stand-in browser that records its arguments and exits
// with a chosen code: the host lives as long as its browser, cleans up its
// instance file, and says so when the browser failed.
TEST(AppWindowLifetime, TheHostEndsWithItsBrowser) {
  for (const int code : {0, 3}) {
    testing::TempDir home("veldra-app-home-");
    const auto browser = home.path() / "navigateur-factice";
    const auto seen = home.path() / "arguments";
    // The browser script writes each argument on its own line to a file, then exits with the
    // chosen code.
    testing::WriteFile(browser, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + seen.string() + "'\nexit " + std::to_string(code) + "\n");
    // owner_all includes execute permission, so the host can run the script.
    std::filesystem::permissions(browser, std::filesystem::perms::owner_all);
    testing::Child host({VELDRA_EXECUTABLE, "--app-window"},
                        {{"HOME", home.path().string()},
                         {"XDG_DATA_HOME", (home.path() / "donnees").string()},
                         {"VELDRA_APP_BROWSER", browser.string()}});
    // A browser exiting 0 gives host exit 0; exit 3 gives 1.
    EXPECT_EQ(host.Wait(), code == 0 ? 0 : 1) << "browser exit " << code;
    const std::string args = testing::ReadFile(seen);
    const auto data = home.path() / "donnees" / "VELDRA" / "com.veldra.ondivo";
    // The trailing newline makes the profile folder match a whole argument.
    EXPECT_NE(args.find("--user-data-dir=" + (data / "navigateur").string() + "\n"), std::string::npos) << args;
    EXPECT_NE(args.find("--app=http://ondivo.localhost/lancement/"), std::string::npos) << args;
    EXPECT_NE(args.find("--host-resolver-rules=MAP ondivo.localhost 127.0.0.1:"), std::string::npos) << args;
    EXPECT_EQ(args.find("--remote-debugging"), std::string::npos) << "never on without its variable";
    // The instance file under the data folder is gone once the host ends, whatever the browser's
    // exit code.
    EXPECT_FALSE(std::filesystem::exists(AppInstanceFile(data))) << "instance file left behind";
  }
}
#endif

TEST(AppSession, CookieValuesAndSecrets) {
  // Cookies are split on ';' with spaces trimmed; every value of the exact name comes back, in
  // order, repeats included.
  EXPECT_EQ(CookieValues("a=1; veldra_fenetre=xy ;b=2;veldra_fenetre=z", "veldra_fenetre"),
            (std::vector<std::string>{"xy", "z"}));
  // Names that only share a prefix or suffix with the requested one do not match.
  EXPECT_TRUE(CookieValues("veldra_fenetre_bis=1; xveldra_fenetre=2", "veldra_fenetre").empty());
  EXPECT_TRUE(SameSecret("abc", "abc"));
  EXPECT_FALSE(SameSecret("abc", "abd"));
  // Strings of different lengths never count as the same secret.
  EXPECT_FALSE(SameSecret("abc", "abcd"));
}

}  // namespace
}  // namespace veldra
