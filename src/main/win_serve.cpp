// Windows: the browser preview on our own sockets (the Linux one rides on
// libsoup). A thread per connection and one request each: it serves the
// owner's own browser on 127.0.0.1, a handful of connections at a time.
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "assets/asset_request.h"
#include "assets/asset_store.h"
#include "main/serve.h"
#include "main/settings.h"
#include "platform/socket.h"
#include "wifi/http.h"

namespace veldra {
namespace {

// Milliseconds that any single wait for reading or writing may last before the connection is given
// up.
constexpr int kSilenceMs = 15000;  // a browser that stops talking loses its connection

// Waits until `s` can be read or written; false on silence or error.
bool WaitFor(const platform::Socket& s, short events) {
  std::vector<platform::PollEntry> entry{{s.fd(), events, 0}};
  // True only when the poll saw activity and the wanted event is among the returned ones, so an
  // error or hangup alone gives false.
  return platform::PollSockets(entry, kSilenceMs) > 0 && (entry[0].revents & events) != 0;
}

bool SendAll(const platform::Socket& s, const std::string& bytes) {
  // Loops over partial sends. On would-block it waits up to kSilenceMs for the socket to become
  // writable; any other status, or silence, gives up.
  for (std::size_t sent = 0; sent < bytes.size();) {
    const platform::IoResult r = platform::SendSome(s, bytes.data() + sent, bytes.size() - sent);
    if (r.status == platform::IoStatus::kOk) {
      sent += r.n;
    } else if (r.status != platform::IoStatus::kWouldBlock || !WaitFor(s, platform::kPollOut)) {
      return false;
    }
  }
  return true;
}

std::string Answer(int status, const std::string& type, const std::string& body, const std::string& extra_headers,
                   bool with_body) {
  std::string head = "HTTP/1.1 " + std::to_string(status) + " " + std::string(wifi::ReasonPhrase(status)) + "\r\n";
  // Content-Length is the body's size even when the body is left out, so a HEAD answer announces
  // what a GET would send.
  head += "Content-Type: " + type + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
  // Each connection serves one request, so every answer asks the browser to close it.
  head += extra_headers + "Connection: close\r\n\r\n";
  return with_body ? head + body : head;
}

std::string Respond(const wifi::RequestHead& head) {
  const bool with_body = head.method != "HEAD";
  if (head.method != "GET" && head.method != "HEAD") {
    // The 405 answer has an empty body but still names the allowed methods.
    return Answer(405, "text/plain; charset=utf-8", "", "Allow: GET, HEAD\r\n", with_body);
  }
  const auto asset_path = AssetPathForRequest(head.target);
  const auto asset = asset_path ? FindAsset(*asset_path) : std::nullopt;
  if (!asset) return Answer(404, "text/plain; charset=utf-8", "Introuvable", "", with_body);
  std::string headers = "Cache-Control: no-cache\r\nX-Content-Type-Options: nosniff\r\n";
  if (*asset_path == "index.html") {
    headers += "Content-Security-Policy: " + std::string(settings::kContentSecurityPolicy) + "\r\n";
  }
  return Answer(200, asset->mime, asset->bytes, headers, with_body);
}

void ServeOne(platform::Socket s) {
  std::string bytes;
  std::size_t head_end = std::string::npos;
  // Reads until the blank line that ends the request head. Bytes after it, such as a request body,
  // are never parsed.
  while ((head_end = wifi::FindHeadEnd(bytes)) == std::string::npos) {
    // A head that grows past kMaxHeadBytes without ending closes the connection with no answer.
    if (bytes.size() > wifi::kMaxHeadBytes) return;
    char chunk[wifi::kChunkBytes];
    const platform::IoResult r = platform::ReceiveSome(s, chunk, sizeof chunk);
    if (r.status == platform::IoStatus::kOk) {
      bytes.append(chunk, r.n);
    } else if (r.status != platform::IoStatus::kWouldBlock || !WaitFor(s, platform::kPollIn)) {
      return;
    }
  }
  const auto head = wifi::ParseHead(std::string_view(bytes).substr(0, head_end));
  // A head that cannot be parsed gets 400, always with its body.
  const std::string answer =
      head ? Respond(*head) : Answer(400, "text/plain; charset=utf-8", "Requête invalide", "", true);
  // Incoming bytes still pending are drained only after the whole answer has gone out; a failed
  // send skips this.
  if (SendAll(s, answer)) platform::DiscardPending(s);
}

}  // namespace

int RunServe(uint16_t port) {
  platform::IoError err;
  platform::Socket listener = platform::OpenTcpListener(port, &err, platform::ListenOn::kLoopback);
  // LocalPort gives the port actually bound, which differs from `port` when 0 was asked for.
  const auto bound = listener.valid() ? platform::LocalPort(listener, &err) : std::nullopt;
  if (!bound || !platform::SetNonBlocking(listener, true, &err)) {
    throw std::runtime_error("Impossible d'ouvrir le port local " + std::to_string(port) + " : " + err.text);
  }
  std::printf("VELDRA Ondivo servi sur http://127.0.0.1:%u/\n", static_cast<unsigned>(*bound));
  std::fflush(stdout);
  // Runs until the process is ended (Ctrl+C or closing its console).
  for (;;) {
    std::vector<platform::PollEntry> entry{{listener.fd(), platform::kPollIn, 0}};
    // A failed poll is retried after a short pause instead of ending the server.
    if (platform::PollSockets(entry, -1) < 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      continue;
    }
    platform::IoStatus status = platform::IoStatus::kOk;
    platform::Socket s = platform::AcceptConnection(listener, &status);
    if (!s.valid()) {
      // Out of descriptors: let connections finish before accepting more.
      if (status == platform::IoStatus::kNoDescriptors) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      continue;
    }
    // The socket is moved into a detached thread that owns it from here; the accept loop never
    // waits for it.
    std::thread(ServeOne, std::move(s)).detach();
  }
}

}  // namespace veldra
