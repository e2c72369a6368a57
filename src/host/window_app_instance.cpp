/*
 * Keeps one app window host per user. The running host stores its port and key as JSON in an
 * owner-only file. A second start reads that file and posts the key to the port. On exit the host
 * removes the file only if it still holds its own key. ReadAppInstance rejects any file that is
 * not an object with an unsigned port in 1..65535 and a non-empty string key.
 */
#include "host/window_app_instance.h"

#include <system_error>
#include <vector>

#include "common/json.h"
#include "host/loopback_exchange.h"
#include "host/window_app_launch.h"
#include "host/window_app_server.h"
#include "platform/file_replace.h"
#include "platform/read_file.h"

namespace veldra {
std::filesystem::path AppInstanceFile(const std::filesystem::path& data_dir) { return data_dir / "fenetre-app.json"; }

platform::IoError WriteAppInstance(const std::filesystem::path& file, const AppInstance& instance) {
  const Json content = {{"port", instance.port}, {"cle", instance.key}};
  return platform::ReplaceFile(file, content.dump(), platform::FileAccess::kOwnerOnly);
}

std::optional<AppInstance> ReadAppInstance(const std::filesystem::path& file) {
  const auto bytes = platform::ReadRegularFile(file);
  if (!bytes) return std::nullopt;
  // Parsing without exceptions turns a damaged file into a non-object, which is rejected just
  // below.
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
  // The Host header carries the app's fixed name and no Origin is sent, which is exactly what the
  // server's Instance route requires.
  const std::string request = "POST " + std::string(kAppInstancePath) + " HTTP/1.1\r\nHost: " +
                              std::string(kAppHostName) + "\r\nContent-Length: " + std::to_string(instance.key.size()) +
                              "\r\nConnection: close\r\n\r\n" + instance.key;
  // Success is only a 200 status line; an empty reply from a stale port fails the prefix check.
  return LoopbackExchange(instance.port, request, limit).rfind("HTTP/1.1 200 ", 0) == 0;
}

}  // namespace veldra
