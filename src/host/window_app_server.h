#pragma once
// The app window's loopback server: the asset store under the fixed name,
// the single-use launch link, and the command bridge for that one page.
// Platform-free; the HTTP core calls Handle from its workers.
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "assets/responder.h"
#include "commands/command.h"
#include "http/http.h"
#include "http/server.h"

namespace veldra {

// The page saves its files through the bridge, Base64 in JSON: a backup of
// years of records with pictures must cross, as it does in the GTK window.
inline constexpr std::size_t kAppBridgeMaxBodyBytes = 128u << 20;

// The HTTP core's limits for the app window's server: one page, large bodies.
http::Limits AppWindowLimits();

inline constexpr std::string_view kAppLaunchPrefix = "/lancement/";
inline constexpr std::string_view kAppBridgePath = "/hote/pont";
inline constexpr std::string_view kAppBridgeScriptPath = "/hote/pont.js";
inline constexpr std::string_view kAppSelfTestScriptPath = "/hote/autotest.js";
inline constexpr std::string_view kAppSelfTestPrefix = "/hote/autotest/";
inline constexpr std::string_view kAppInstancePath = "/hote/instance";
inline constexpr std::string_view kAppSessionCookie = "veldra_fenetre";

struct AppServerHooks {
  // A second start asks for a window (its key already checked); false when
  // none could be opened.
  std::function<bool()> open_window;
  // With --self-test: a page event ("chargee", "montee", "impression",
  // "rapport", "echec") and its body give the answer text, nothing when the
  // event comes out of order. Empty otherwise (its paths are then unknown).
  std::function<std::optional<std::string>(std::string_view event, std::string_view body)> self_test;
};

class AppWindowServer {
 public:
  AppWindowServer(const CommandTable& commands, AssetSources assets, std::string instance_key, AppServerHooks hooks);

  // A fresh launch path ("/lancement/<secret>") for the browser's command
  // line, good for one load; nothing when the random source failed.
  std::optional<std::string> NewLaunchPath();

  http::Response Handle(const http::Request& request);

 private:
  http::Response Launch(std::string_view secret);
  http::Response Page(const http::Request& request);
  http::Response Bridge(const http::Request& request);
  http::Response Instance(const http::Request& request);
  bool HasSession(std::string_view cookie_header);

  const CommandTable& commands_;
  AssetSources assets_;
  std::string instance_key_;
  AppServerHooks hooks_;
  std::mutex mutex_;  // guards the two lists below
  std::vector<std::string> launches_;  // launch secrets not used yet
  std::vector<std::string> sessions_;  // handed to a page in a cookie
};

// Equal texts, compared in a time that depends only on their lengths.
bool SameSecret(std::string_view a, std::string_view b);

// The cookie's values in a Cookie header ("a=1; veldra_fenetre=x").
std::vector<std::string> CookieValues(std::string_view header, std::string_view name);

}  // namespace veldra
