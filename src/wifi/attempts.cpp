#include "wifi/attempts.h"

namespace veldra::wifi {

namespace {

constexpr std::size_t kForgetFrom = 1024;

}  // namespace

bool AttemptLimits::Full(const Window& w, int limit, std::int64_t length, std::int64_t now) {
  return w.failures >= limit && now - w.start < length;
}

void AttemptLimits::Count(Window& w, std::int64_t length, std::int64_t now) {
  if (w.failures == 0 || now - w.start >= length) {
    w.start = now;
    w.failures = 0;
  }
  ++w.failures;
}

template <typename Map>
void AttemptLimits::Forget(Map& windows, std::int64_t length, std::int64_t now) {
  if (windows.size() < kForgetFrom) return;
  std::erase_if(windows, [&](const auto& entry) { return now - entry.second.start >= length; });
}

bool AttemptLimits::AddressBlocked(std::string_view address, std::int64_t now) const {
  if (Full(device_, kFailuresPerDevice, kMinuteMs, now)) return true;
  auto it = by_address_.find(std::string(address));
  return it != by_address_.end() && Full(it->second, kFailuresPerAddress, kMinuteMs, now);
}

bool AttemptLimits::LoginBlocked(std::string_view identifiant, std::int64_t now) const {
  auto it = by_login_.find(std::string(identifiant));
  return it != by_login_.end() && Full(it->second, kSecretFailuresPerLogin, kHourMs, now);
}

void AttemptLimits::CheckFailed(std::string_view address, std::int64_t now) {
  Count(device_, kMinuteMs, now);
  Forget(by_address_, kMinuteMs, now);
  Count(by_address_[std::string(address)], kMinuteMs, now);
}

void AttemptLimits::SecretFailed(std::string_view identifiant, std::int64_t now) {
  Forget(by_login_, kHourMs, now);
  Count(by_login_[std::string(identifiant)], kHourMs, now);
}

}  // namespace veldra::wifi
