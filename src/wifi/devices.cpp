// Device tokens: each sign-in hands one out; only its hash is kept, bound to
// the account, and a device showing it is held to its own attempt limit.
#include "common/utf8.h"
#include "wifi/state.h"
#include "wifi/values.h"

namespace veldra::wifi {

std::string DeviceAccountKey(const Json& account) {
  const std::string id = TextOf(account, "id");
  return id.empty() ? "@" + AsciiLower(TextOf(account, "identifiant")) : id;
}

bool KnowsDevice(const WifiState& st, const std::string& account_key, const std::string& device_hash) {
  auto it = st.devices.find(account_key);
  if (it == st.devices.end()) return false;
  bool found = false;
  for (const auto& h : it->second) found |= ConstantTimeEquals(h, device_hash);
  return found;
}

void RememberDevice(WifiState& st, const std::string& account_key, const std::string& old_hash,
                    const std::string& new_hash) {
  auto& hashes = st.devices[account_key];
  if (!old_hash.empty()) std::erase(hashes, old_hash);
  hashes.push_back(new_hash);
  if (hashes.size() > kDevicesPerAccount) hashes.erase(hashes.begin());
}

Json DevicesJson(const WifiState& st) {
  Json out = Json::object();
  for (const auto& [key, hashes] : st.devices) out[key] = hashes;
  return out;
}

void RestoreDevices(WifiState& st, const Json& devices) {
  if (!devices.is_object()) return;
  st.devices.clear();
  for (auto it = devices.begin(); it != devices.end(); ++it) {
    if (!it.value().is_array()) continue;
    auto& hashes = st.devices[it.key()];
    for (const auto& h : it.value()) {
      if (h.is_string() && hashes.size() < kDevicesPerAccount) hashes.push_back(h.get<std::string>());
    }
  }
}

}  // namespace veldra::wifi
