#include "wifi/router.h"

#include "wifi/api.h"

namespace veldra::wifi {

Response HandleRequest(WifiRuntime& rt, const Request& req) {
  if (req.method == "OPTIONS") return {204, kTextType, ""};
  if (auto route = FindApiRoute(req.method, req.path)) {
    Json body = RouteReadsBody(*route) ? ParseBody(req.body) : Json::object();
    std::lock_guard<std::mutex> hold(rt.lock);
    ApiContext ctx{rt.state, rt.config.now_ms(), rt.config.data_root, rt.config.report_error};
    return HandleApi(ctx, *route, req, std::move(body));
  }
  if (req.method == "GET" || req.method == "HEAD") return ServeFrontEnd(req.path, rt.config.assets);
  return {405, kTextType, "Method Not Allowed"};
}

}  // namespace veldra::wifi
