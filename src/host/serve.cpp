// The owner's browser preview: the asset store over the HTTP core, on
// 127.0.0.1 only.
#include "host/serve.h"

#include <cstdio>
#include <stdexcept>
#include <string>

#include "assets/responder.h"
#include "http/server.h"
#include "platform/socket.h"

namespace veldra {

http::Response RespondPreview(const http::Request& request, const AssetSources& sources) {
  if (request.method != "GET" && request.method != "HEAD") {
    http::Response r{405, http::kTextType, std::string(http::ReasonPhrase(405))};
    r.headers.emplace_back("Allow", "GET, HEAD");
    AddAssetHeaders(r);
    return r;
  }
  return AssetResponse(request.raw_path, sources);
}

int RunServe(uint16_t port, const std::function<void(const std::string& url)>& on_listening) {
  platform::IoError err;
  platform::Socket listener = platform::OpenTcpListener(port, &err, platform::ListenOn::kLoopback);
  const auto bound = listener.valid() ? platform::LocalPort(listener, &err) : std::nullopt;
  if (!bound || !platform::SetNonBlocking(listener, true, &err)) {
    throw std::runtime_error("Impossible d'ouvrir le port local " + std::to_string(port) + " : " + err.text);
  }
  const std::string url = "http://127.0.0.1:" + std::to_string(*bound) + "/";
  std::printf("VELDRA Ondivo servi sur %s\n", url.c_str());
  std::fflush(stdout);
  if (on_listening) on_listening(url);
  const AssetSources sources = EmbeddedAssets();
  http::Limits limits;
  // GET and HEAD only: a small body is read and answered 405, not 413.
  limits.max_body_bytes = 64u << 10;
  limits.body_budget_bytes = 1u << 20;
  limits.workers = 2;
  // Runs until the process is ended (Ctrl+C, a kill, closing its console).
  http::Serve(std::move(listener), limits, [&sources](const http::Request& r) { return RespondPreview(r, sources); });
  return 0;
}

}  // namespace veldra
