#include "wifi/router.h"

#include <iostream>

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
    Response response;
    std::uint64_t wait_for = 0;
    std::shared_ptr<PromiseLog> log;
    {
      std::lock_guard<std::mutex> hold(rt.lock);
      ApiContext ctx{rt.state, rt.config.now_ms(), rt.config.data_root, rt.config.report_error};
      response = HandleApi(ctx, *route, req, std::move(body));
      wait_for = ctx.wait_for;
      log = rt.state.log;
    }
    // Answered only once on disk; other writers share the same sync meanwhile.
    if (const std::string error = log->WaitDurable(wait_for, rt.lock); !error.empty()) {
      const std::string line = "Journal Wi-Fi impossible à écrire (" + log->path().string() + ") : " + error + ".";
      if (rt.config.report_error) {
        std::lock_guard<std::mutex> hold(rt.lock);
        rt.config.report_error(line);
      } else {
        std::cerr << line << std::endl;
      }
      return NotSavedResponse(error);
    }
    return response;
  }
  if (req.method == "GET" || req.method == "HEAD") return ServeFrontEnd(req.raw_path, rt.config.assets);
  return {405, kTextType, "Method Not Allowed"};
}

}  // namespace veldra::wifi
