/*
 * Counts failed checks in fixed windows, keyed by address, by account and by device, plus one
 * farm-wide window for joins, and tells a caller how long it must still wait. The *Wait methods
 * only read: a key that never failed has no window and is never refused. The *Failed methods prune
 * expired windows once a table reaches kForgetFrom entries, then count into the keyed window,
 * opening a new one when the old one has run out. Refusals are kept apart, as per-identifiant
 * timestamp queues that RefusalsLastHour trims and counts.
 */
#include "wifi/attempts.h"

#include <algorithm>

namespace veldra::wifi {

namespace {

// Table size from which expired entries are pruned before a new failure is counted; smaller tables
// are never scanned.
constexpr std::size_t kForgetFrom = 1024;
// Refusals remembered per account for the owner's screen.
constexpr std::size_t kRefusalsKept = 1000;

}  // namespace

std::string TooManyAttemptsText(std::int64_t wait_ms) {
  // Rounds up to whole seconds with a minimum of one: 1 ms and 1000 ms both give 1, 1001 ms gives
  // 2, and zero or negative waits also give 1.
  const std::int64_t seconds = std::max<std::int64_t>(1, (wait_ms + 999) / 1000);
  if (seconds < 60) {
    return "Trop de tentatives. Réessayez dans " + std::to_string(seconds) +
           (seconds == 1 ? " seconde." : " secondes.");
  }
  // Minutes also round up: 61 s gives 2 minutes and 3600 s gives 60.
  const std::int64_t minutes = (seconds + 59) / 60;
  return "Trop de tentatives. Réessayez dans " + std::to_string(minutes) + (minutes == 1 ? " minute." : " minutes.");
}

// Refuses only while the window holds at least limit failures and has not run its full length; the
// answer is the time until it ends. Example: start 1000, length 60000, now 31000 gives 30000 ms.
std::optional<std::int64_t> AttemptLimits::Wait(const Window* w, int limit, std::int64_t length, std::int64_t now) {
  if (!w || w->failures < limit || now - w->start >= length) return std::nullopt;
  return w->start + length - now;
}

// The window starts at its first failure and does not slide. With length 60000 and start 0, a
// failure at 59999 adds to the same window, while one at 60000 restarts it at now with a count of
// 1.
void AttemptLimits::Count(Window& w, std::int64_t length, std::int64_t now) {
  if (w.failures == 0 || now - w.start >= length) {
    w.start = now;
    w.failures = 0;
  }
  ++w.failures;
}

template <typename Map>
void AttemptLimits::Forget(Map& windows, std::int64_t length, std::int64_t now) {
  // Only windows whose length has passed are erased; Count would restart them anyway, so pruning
  // changes no answer.
  if (windows.size() < kForgetFrom) return;
  std::erase_if(windows, [&](const auto& entry) { return now - entry.second.start >= length; });
}

template <typename Map>
static const auto* Find(const Map& map, std::string_view key) {
  auto it = map.find(std::string(key));
  return it == map.end() ? nullptr : &it->second;
}

std::optional<std::int64_t> AttemptLimits::AddressWait(std::string_view address, std::int64_t now) const {
  return Wait(Find(by_address_, address), kFailuresPerAddress, kMinuteMs, now);
}

std::optional<std::int64_t> AttemptLimits::JoinWait(std::int64_t now) const {
  return Wait(&joins_, kJoinFailuresPerHour, kHourMs, now);
}

std::optional<std::int64_t> AttemptLimits::AccountWait(std::string_view identifiant, std::int64_t now) const {
  return Wait(Find(by_account_, identifiant), kSecretFailuresPerAccount, kHourMs, now);
}

std::optional<std::int64_t> AttemptLimits::DeviceWait(std::string_view device, std::int64_t now) const {
  return Wait(Find(by_device_, device), kSecretFailuresPerDevice, kHourMs, now);
}

void AttemptLimits::CheckFailed(std::string_view address, std::int64_t now) {
  Forget(by_address_, kMinuteMs, now);
  // operator[] creates a zero window for a new address, which Count then opens at now.
  Count(by_address_[std::string(address)], kMinuteMs, now);
}

void AttemptLimits::JoinFailed(std::int64_t now) { Count(joins_, kHourMs, now); }

void AttemptLimits::SecretFailed(std::string_view identifiant, std::string_view device, std::int64_t now) {
  // An empty device means an unknown device, which counts against the account; a known device
  // counts only against its own budget and leaves the account's untouched.
  if (device.empty()) {
    Forget(by_account_, kHourMs, now);
    Count(by_account_[std::string(identifiant)], kHourMs, now);
  } else {
    Forget(by_device_, kHourMs, now);
    Count(by_device_[std::string(device)], kHourMs, now);
  }
}

void AttemptLimits::NoteRefusal(std::string_view identifiant, std::int64_t now) {
  if (identifiant.empty()) return;
  // When the table is full, timestamps older than an hour are dropped and emptied identifiants
  // removed; if it is still full, a new identifiant goes unrecorded while the ones already present
  // keep counting.
  if (refusals_.size() >= kForgetFrom) {
    for (auto& [key, times] : refusals_) {
      while (!times.empty() && now - times.front() >= kHourMs) times.pop_front();
    }
    std::erase_if(refusals_, [](const auto& entry) { return entry.second.empty(); });
    if (refusals_.size() >= kForgetFrom && !refusals_.count(std::string(identifiant))) return;
  }
  auto& times = refusals_[std::string(identifiant)];
  times.push_back(now);
  // At most kRefusalsKept times per identifiant, oldest dropped first, so a reported count never
  // exceeds 1000.
  if (times.size() > kRefusalsKept) times.pop_front();
}

std::unordered_map<std::string, int> AttemptLimits::RefusalsLastHour(std::int64_t now) {
  std::unordered_map<std::string, int> out;
  // Prunes while it counts, which is why it is not const. Trimming from the front assumes
  // timestamps were added with a nondecreasing now.
  for (auto it = refusals_.begin(); it != refusals_.end();) {
    auto& times = it->second;
    while (!times.empty() && now - times.front() >= kHourMs) times.pop_front();
    if (times.empty()) {
      it = refusals_.erase(it);
    } else {
      out[it->first] = static_cast<int>(times.size());
      ++it;
    }
  }
  return out;
}

}  // namespace veldra::wifi
