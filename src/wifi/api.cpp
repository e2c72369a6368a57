#include "wifi/api.h"

#include "wifi/api_parts.h"
#include "wifi/body_json.h"
#include "wifi/values.h"

namespace veldra::wifi {

namespace {

constexpr std::string_view kNotSaved = "Enregistrement impossible sur l'appareil maître : ";

}  // namespace

Response JsonResponse(int status, const Json& body) { return {status, kJsonType, DumpJson(body)}; }

Response Refuse(int status, const std::string& message) {
  Json body = Json::object();
  body["ok"] = false;
  body["erreur"] = message;
  return JsonResponse(status, body);
}

Response NotSaved(const std::string& why) { return Refuse(500, std::string(kNotSaved) + why + "."); }

StateStore Store(const ApiContext& ctx) { return {ctx.data_root, ctx.report_error}; }

Json PublicAccount(Json account) {
  if (account.is_object()) {
    account.erase("sel_hex");
    account.erase("pin_hash_hex");
    account.erase("mot_de_passe_hash_hex");
  }
  return account;
}

bool HasPassword(const Json& account) { return !TextOf(account, "mot_de_passe_hash_hex").empty(); }

std::optional<ApiRoute> FindApiRoute(std::string_view method, std::string_view path) {
  struct Entry {
    const char* method;
    const char* path;
    ApiRoute route;
  };
  static constexpr Entry kRoutes[] = {
      {"GET", "/api/wifi/info", ApiRoute::kInfo},
      {"GET", "/api/wifi/salt", ApiRoute::kSalt},
      {"POST", "/api/wifi/rejoindre", ApiRoute::kRejoindre},
      {"POST", "/api/wifi/login", ApiRoute::kLogin},
      {"GET", "/api/wifi/snapshot", ApiRoute::kSnapshot},
      {"POST", "/api/wifi/mutate", ApiRoute::kMutate},
      {"POST", "/api/wifi/logout", ApiRoute::kLogout},
  };
  for (const auto& e : kRoutes) {
    if (method == e.method && path == e.path) return e.route;
  }
  return std::nullopt;
}

bool RouteReadsBody(ApiRoute route) {
  return route == ApiRoute::kRejoindre || route == ApiRoute::kLogin || route == ApiRoute::kMutate;
}

Response HandleApi(ApiContext& ctx, ApiRoute route, const Request& req) {
  return HandleApi(ctx, route, req, RouteReadsBody(route) ? ParseBody(req.body) : Json::object());
}

Response HandleApi(ApiContext& ctx, ApiRoute route, const Request& req, Json body) {
  switch (route) {
    case ApiRoute::kInfo: return Info(ctx);
    case ApiRoute::kSalt: return Salt(ctx, req);
    case ApiRoute::kRejoindre: return Rejoindre(ctx, req, body);
    case ApiRoute::kLogin: return Login(ctx, req, body);
    case ApiRoute::kSnapshot: return Snapshot(ctx, req);
    case ApiRoute::kMutate: return Mutate(ctx, req, std::move(body));
    case ApiRoute::kLogout: return Logout(ctx, req);
  }
  return Refuse(500, "Route inconnue.");
}

Response NotSavedResponse(const std::string& why) { return NotSaved(why); }

Json ParseBody(std::string_view body) {
  // Checked first without building anything: a body that is not JSON (one
  // cut short, for instance) never costs the many times its size that a
  // parsed value does.
  if (!Json::accept(body)) return Json::object();
  // Deep nesting would make later copies and serialisation recurse without
  // bound; real records are flat.
  ParsedJson parsed = ParseJsonLimited(body, kMaxBodyDepth);
  if (!parsed.value || !parsed.value->is_object()) return Json::object();
  return std::move(*parsed.value);
}

}  // namespace veldra::wifi
