#include "wifi/router.h"

#include "wifi/api.h"

namespace veldra::wifi {

namespace {

// Parsing a large body may take many times its size; one at a time keeps
// a burst of them within bounds.
constexpr std::size_t kLargeBodyBytes = 1u << 20;

}  // namespace

Response HandleRequest(WifiRuntime& rt, const Request& req) {
  if (req.method == "OPTIONS") return {204, kTextType, ""};
  if (auto route = FindApiRoute(req.method, req.path)) {
    Json body = Json::object();
    if (RouteReadsBody(*route)) {
      if (req.body.size() >= kLargeBodyBytes) {
        std::lock_guard<std::mutex> one_at_a_time(rt.large_body_parse);
        body = ParseBody(req.body);
      } else {
        body = ParseBody(req.body);
      }
    }
    std::lock_guard<std::mutex> hold(rt.lock);
    ApiContext ctx{rt.state, rt.config.now_ms(), rt.config.data_root, rt.config.report_error};
    return HandleApi(ctx, *route, req, std::move(body));
  }
  if (req.method == "GET" || req.method == "HEAD") return ServeFrontEnd(req.raw_path, rt.config.assets);
  return {405, kTextType, "Method Not Allowed"};
}

}  // namespace veldra::wifi
