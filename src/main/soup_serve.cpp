// Loopback HTTP server on libsoup's SoupServer; kept out of the test
// library with the window code (it needs GLib's main loop).
#include <glib-unix.h>
#include <libsoup/soup.h>
#include <signal.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

#include "assets/asset_request.h"
#include "assets/asset_store.h"
#include "main/serve.h"
#include "main/settings.h"

namespace veldra {
namespace {

// libsoup calls this handler for every path. Only GET and HEAD are served; any other method gets
// 405 with an Allow header.
void HandleRequest(SoupServer*, SoupServerMessage* msg, const char* path, GHashTable*, gpointer) {
  const std::string method = soup_server_message_get_method(msg);
  if (method != "GET" && method != "HEAD") {
    soup_message_headers_replace(soup_server_message_get_response_headers(msg), "Allow", "GET, HEAD");
    soup_server_message_set_status(msg, SOUP_STATUS_METHOD_NOT_ALLOWED, nullptr);
    return;
  }
  // A null path is treated as the root. A path AssetPathForRequest refuses gets the same 404 as an
  // unknown asset.
  const auto asset_path = AssetPathForRequest(path != nullptr ? path : "/");
  auto asset = asset_path ? FindAsset(*asset_path) : std::nullopt;
  if (!asset) {
    static constexpr char kNotFound[] = "Introuvable";
    // The body is a static array, so SOUP_MEMORY_STATIC lets libsoup use it without a copy. The
    // length leaves out the terminating null.
    soup_server_message_set_response(msg, "text/plain; charset=utf-8", SOUP_MEMORY_STATIC, kNotFound,
                                      sizeof kNotFound - 1);
    soup_server_message_set_status(msg, SOUP_STATUS_NOT_FOUND, nullptr);
    return;
  }
  SoupMessageHeaders* headers = soup_server_message_get_response_headers(msg);
  soup_message_headers_replace(headers, "Cache-Control", "no-cache");
  soup_message_headers_replace(headers, "X-Content-Type-Options", "nosniff");
  // Only the page itself carries the content security policy; the other assets it loads get just
  // the two headers above.
  if (*asset_path == "index.html") {
    soup_message_headers_replace(headers, "Content-Security-Policy",
                                 std::string(settings::kContentSecurityPolicy).c_str());
  }
  // SOUP_MEMORY_COPY makes libsoup take its own copy, so the response does not depend on `asset`
  // outliving this handler.
  soup_server_message_set_response(msg, asset->mime.c_str(), SOUP_MEMORY_COPY, asset->bytes.data(),
                                   asset->bytes.size());
  soup_server_message_set_status(msg, SOUP_STATUS_OK, nullptr);
}

}  // namespace

int RunServe(uint16_t port) {
  std::unique_ptr<SoupServer, decltype(&g_object_unref)> server(
      SOUP_SERVER(g_object_new(SOUP_TYPE_SERVER, "server-header", "VELDRA-Ondivo", nullptr)), g_object_unref);
  soup_server_add_handler(server.get(), nullptr, HandleRequest, nullptr, nullptr);

  GError* error = nullptr;
  // Loopback only: this preview is for the owner's own browser.
  GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
  GSocketAddress* address = g_inet_socket_address_new(loopback, port);
  g_object_unref(loopback);
  const gboolean listening = soup_server_listen(server.get(), address, static_cast<SoupServerListenOptions>(0), &error);
  g_object_unref(address);
  if (!listening) {
    std::string why = error != nullptr ? error->message : "erreur inconnue";
    g_clear_error(&error);
    throw std::runtime_error("Impossible d'ouvrir le port local " + std::to_string(port) + " : " + why);
  }

  // When port is 0 the system picks a free port. The real one is read from the server's first URI,
  // and the requested number is kept if there is none.
  guint bound = port;
  GSList* uris = soup_server_get_uris(server.get());
  if (uris != nullptr) bound = static_cast<guint>(g_uri_get_port(static_cast<GUri*>(uris->data)));
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));

  std::printf("VELDRA Ondivo servi sur http://127.0.0.1:%u/\n", bound);
  std::fflush(stdout);

  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  // Stop cleanly on Ctrl+C or a plain kill.
  const auto quit = +[](gpointer data) -> gboolean {
    g_main_loop_quit(static_cast<GMainLoop*>(data));
    return G_SOURCE_REMOVE;
  };
  g_unix_signal_add(SIGINT, quit, loop);
  g_unix_signal_add(SIGTERM, quit, loop);
  g_main_loop_run(loop);
  g_main_loop_unref(loop);
  return 0;
}

}  // namespace veldra
