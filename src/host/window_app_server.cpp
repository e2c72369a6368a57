/*
 * Answers every request of the app window's loopback server. Handle first refuses preflights and
 * any Host other than the app's fixed name, then routes the request. The instance path goes to
 * another program start, and the bridge and self-test paths go to POST-only handlers that check
 * origin and session. The launch path exchanges a one-time secret for a session cookie, and
 * everything else comes from the asset store. Launch secrets and sessions live in two lists under
 * one mutex, shared by the server's worker threads.
 */
#include "host/window_app_server.h"

#include <algorithm>

#include "host/bridge.h"
#include "host/window_app_launch.h"
#include "host/window_app_scripts.h"
#include "platform/random.h"

namespace veldra {

// Both body limits are set to the bridge's maximum, the largest body any route here accepts.
http::Limits AppWindowLimits() {
  http::Limits limits;
  limits.workers = 2;
  limits.max_body_bytes = kAppBridgeMaxBodyBytes;
  limits.body_budget_bytes = kAppBridgeMaxBodyBytes;
  return limits;
}
namespace {

http::Response Text(int status, std::string text) {
  http::Response r{status, "text/plain; charset=utf-8", std::move(text)};
  r.headers.emplace_back("X-Content-Type-Options", "nosniff");
  return r;
}

http::Response Refused(std::string text) { return Text(403, std::move(text)); }

http::Response WrongMethod(std::string_view allow) {
  http::Response r = Text(405, "Méthode non autorisée");
  r.headers.emplace_back("Allow", std::string(allow));
  return r;
}

http::Response Script(std::string body) {
  http::Response r{200, "text/javascript; charset=utf-8", std::move(body)};
  AddAssetHeaders(r);
  return r;
}

// The page loads the bridge (and, with --self-test, the check) as
// same-origin classic scripts placed before the page's own.
std::string WithHostScripts(std::string html, bool self_test) {
  std::string tags = "<script src=\"" + std::string(kAppBridgeScriptPath) + "\"></script>";
  if (self_test) tags += "<script src=\"" + std::string(kAppSelfTestScriptPath) + "\"></script>";
  // Tags go before the first script tag, else before </head>, else at the very start. For
  // "<head><script src=a.js>", the bridge lands just before a.js.
  std::size_t at = html.find("<script");
  if (at == std::string::npos) at = html.find("</head>");
  html.insert(at == std::string::npos ? 0 : at, tags);
  return html;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

// After the length check, every byte is compared whatever the first difference, so the loop's time
// depends only on the length.
bool SameSecret(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

// Returns every value of the named cookie. For "a=1; s=x; s=y" and the name s this gives x and y,
// and HasSession accepts if any one of them is a live session.
std::vector<std::string> CookieValues(std::string_view header, std::string_view name) {
  std::vector<std::string> values;
  while (!header.empty()) {
    const std::size_t semi = header.find(';');
    const std::string_view pair = Trim(header.substr(0, semi));
    header = semi == std::string_view::npos ? std::string_view() : header.substr(semi + 1);
    const std::size_t eq = pair.find('=');
    if (eq != std::string_view::npos && Trim(pair.substr(0, eq)) == name) {
      values.emplace_back(Trim(pair.substr(eq + 1)));
    }
  }
  return values;
}

AppWindowServer::AppWindowServer(const CommandTable& commands, AssetSources assets, std::string instance_key,
                                 AppServerHooks hooks)
    : commands_(commands), assets_(std::move(assets)), instance_key_(std::move(instance_key)), hooks_(std::move(hooks)) {}

// The secret is stored before the path is returned, so a browser started with that path can be
// accepted at once.
std::optional<std::string> AppWindowServer::NewLaunchPath() {
  auto secret = platform::SecureRandomHex(32);
  if (!secret) return std::nullopt;
  std::lock_guard<std::mutex> lock(mutex_);
  launches_.push_back(*secret);
  return std::string(kAppLaunchPrefix) + *secret;
}

bool AppWindowServer::HasSession(std::string_view cookie_header) {
  const std::vector<std::string> offered = CookieValues(cookie_header, kAppSessionCookie);
  std::lock_guard<std::mutex> lock(mutex_);
  bool found = false;
  for (const auto& value : offered) {
    // Every offered value is checked against every session, with no early exit.
    for (const auto& session : sessions_) found |= SameSecret(value, session);
  }
  return found;
}

http::Response AppWindowServer::Handle(const http::Request& request) {
  // Preflights are never granted: no page elsewhere may call us, and no
  // answer of ours carries a CORS header.
  if (request.method == "OPTIONS") return WrongMethod("GET, HEAD, POST");
  // Only the name the browser was given: a page that rebinds its own name
  // to 127.0.0.1, or one calling our port directly, is turned away.
  if (request.host != kAppHostName) return Refused("Nom d'hôte refusé");
  const std::string_view path = request.raw_path;
  // The instance and bridge routes come before the method check, so they answer 405 with Allow:
  // POST themselves.
  if (path == kAppInstancePath) return Instance(request);
  if (path == kAppBridgePath || path.rfind(kAppSelfTestPrefix, 0) == 0) return Bridge(request);
  if (request.method != "GET" && request.method != "HEAD") return WrongMethod("GET, HEAD");
  // What follows the launch prefix is the secret.
  if (path.rfind(kAppLaunchPrefix, 0) == 0) return Launch(path.substr(kAppLaunchPrefix.size()));
  if (path == kAppBridgeScriptPath) return Script(AppBridgeScript());
  if (path == kAppSelfTestScriptPath && hooks_.self_test) return Script(std::string(AppSelfTestScript()));
  return Page(request);
}

http::Response AppWindowServer::Launch(std::string_view secret) {
  std::optional<std::string> session;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = std::find_if(launches_.begin(), launches_.end(),
                                 [&](const std::string& s) { return SameSecret(s, secret); });
    if (it != launches_.end()) {
      // Used up here: whoever reads the command line later cannot replay it.
      launches_.erase(it);
      // If the random source fails, no session is made, so the launch is refused even though its
      // secret is used up.
      session = platform::SecureRandomHex(32);
      if (session) sessions_.push_back(*session);
    }
  }
  if (!session) return Refused("Ce lien d'ouverture a déjà servi ou n'existe pas : relancez VELDRA Ondivo.");
  http::Response r{303, http::kTextType, ""};
  r.headers.emplace_back("Location", "/");
  r.headers.emplace_back("Set-Cookie",
                         std::string(kAppSessionCookie) + "=" + *session + "; Path=/; HttpOnly; SameSite=Strict");
  // The 303 moves the window off the launch URL to /, and no-referrer keeps the secret out of the
  // next request.
  r.headers.emplace_back("Referrer-Policy", "no-referrer");
  return r;
}

http::Response AppWindowServer::Page(const http::Request& request) {
  http::Response r = AssetResponse(request.raw_path, assets_);
  // Only a successful index.html gets the host scripts; a missing page or any other asset passes
  // through unchanged.
  if (r.status == 200 && AssetPathForRequest(request.raw_path) == "index.html") {
    r.body = WithHostScripts(std::move(r.body), static_cast<bool>(hooks_.self_test));
  }
  return r;
}

http::Response AppWindowServer::Bridge(const http::Request& request) {
  if (request.method != "POST") return WrongMethod("POST");
  // A browser always names the page's origin on a POST; our page's is fixed.
  if (request.origin != kAppOrigin) return Refused("Origine refusée");
  // Both checks run before the path is examined, so even an unknown self-test step needs a live
  // session.
  if (!HasSession(request.cookie)) return Refused("Session absente ou inconnue : relancez VELDRA Ondivo.");
  const std::string_view path = request.raw_path;
  if (path == kAppBridgePath) {
    http::Response r{200, http::kJsonType, HandlePageMessage(commands_, request.body)};
    r.headers.emplace_back("X-Content-Type-Options", "nosniff");
    return r;
  }
  if (!hooks_.self_test) return AssetNotFound();
  // The step name is whatever follows the self-test prefix, e.g. "rapport".
  const auto answer = hooks_.self_test(path.substr(kAppSelfTestPrefix.size()), request.body);
  if (!answer) return Text(409, "Étape inattendue");
  return Text(200, *answer);
}

http::Response AppWindowServer::Instance(const http::Request& request) {
  if (request.method != "POST") return WrongMethod("POST");
  // Another start of the program, never a page: pages always send Origin.
  if (!request.origin.empty()) return Refused("Origine refusée");
  // An empty key, which is what a self-test host is given, refuses every request.
  if (instance_key_.empty() || !SameSecret(request.body, instance_key_)) return Refused("Clé refusée");
  // A hook that returns false, or no hook at all, gives 503. AskRunningHost then sees no 200, and
  // the asking start launches its own host.
  if (!hooks_.open_window || !hooks_.open_window()) return Text(503, "Fenêtre impossible à ouvrir");
  return Text(200, "fenêtre ouverte");
}

}  // namespace veldra
