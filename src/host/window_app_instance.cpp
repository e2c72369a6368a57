#include "host/window_app_instance.h"

#include <system_error>
#include <vector>

#include "common/json.h"
#include "host/window_app_launch.h"
#include "host/window_app_server.h"
#include "platform/file_replace.h"
#include "platform/read_file.h"
#include "platform/socket.h"

namespace veldra {
namespace {

// Sends `request` to 127.0.0.1:port and returns what came back before the
// server closed or `limit` passed.
std::string Exchange(std::uint16_t port, const std::string& request, std::chrono::milliseconds limit) {
  platform::IoError err;
  platform::Socket s = platform::ConnectLoopback(port, &err);
  if (!s.valid() || !platform::SetNonBlocking(s, true, &err)) return "";
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::size_t sent = 0;
  std::string reply;
  char buf[4096];
  while (std::chrono::steady_clock::now() < deadline) {
    std::vector<platform::PollEntry> entry{{s.fd(), sent < request.size() ? platform::kPollOut : platform::kPollIn, 0}};
    if (platform::PollSockets(entry, 100) < 0) return "";
    if (sent < request.size()) {
      const auto r = platform::SendSome(s, request.data() + sent, request.size() - sent);
      if (r.status != platform::IoStatus::kOk && r.status != platform::IoStatus::kWouldBlock) return "";
      sent += r.n;
      continue;
    }
    const auto r = platform::ReceiveSome(s, buf, sizeof buf);
    if (r.status == platform::IoStatus::kClosed) break;
    if (r.status == platform::IoStatus::kOk) {
      reply.append(buf, r.n);
    } else if (r.status != platform::IoStatus::kWouldBlock) {
      break;
    }
  }
  return reply;
}

}  // namespace

std::filesystem::path AppInstanceFile(const std::filesystem::path& data_dir) { return data_dir / "fenetre-app.json"; }

platform::IoError WriteAppInstance(const std::filesystem::path& file, const AppInstance& instance) {
  const Json content = {{"port", instance.port}, {"cle", instance.key}};
  return platform::ReplaceFile(file, content.dump(), platform::FileAccess::kOwnerOnly);
}

std::optional<AppInstance> ReadAppInstance(const std::filesystem::path& file) {
  const auto bytes = platform::ReadRegularFile(file);
  if (!bytes) return std::nullopt;
  const Json content = Json::parse(*bytes, nullptr, false);
  if (!content.is_object()) return std::nullopt;
  const auto port = content.find("port");
  const auto key = content.find("cle");
  if (port == content.end() || !port->is_number_unsigned() || key == content.end() || !key->is_string()) {
    return std::nullopt;
  }
  const auto number = port->get<std::uint64_t>();
  if (number == 0 || number > 65535 || key->get<std::string>().empty()) return std::nullopt;
  return AppInstance{static_cast<std::uint16_t>(number), key->get<std::string>()};
}

void RemoveAppInstance(const std::filesystem::path& file, const std::string& key) {
  const auto current = ReadAppInstance(file);
  if (!current || current->key != key) return;
  std::error_code ec;
  std::filesystem::remove(file, ec);
}

bool AskRunningHost(const AppInstance& instance, std::chrono::milliseconds limit) {
  const std::string request = "POST " + std::string(kAppInstancePath) + " HTTP/1.1\r\nHost: " +
                              std::string(kAppHostName) + "\r\nContent-Length: " + std::to_string(instance.key.size()) +
                              "\r\nConnection: close\r\n\r\n" + instance.key;
  return Exchange(instance.port, request, limit).rfind("HTTP/1.1 200 ", 0) == 0;
}

}  // namespace veldra
