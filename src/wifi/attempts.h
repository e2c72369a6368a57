#pragma once
// Limits on failed code and credential checks, so that a 6-digit invitation
// code or PIN cannot be tried through at network speed, without letting a
// stranger lock an honest collaborator out. Failures are counted per address
// and per account, never for the whole farm at sign-in; only wrong
// invitation codes share one farm-wide budget, which stops the join route
// alone. A device where the account signed in before (it shows its device
// token) is exempt from the account's limit. Every count runs in a fixed
// window opened by its first failure.
//
// The arithmetic, for an attacker with any number of addresses:
// - PIN (10^6 values): at most kSecretFailuresPerAccount = 10 wrong guesses
//   an hour reach an account from unknown devices. Finding the PIN takes
//   5 x 10^5 guesses on average: 5 x 10^4 hours, about 5.7 years (> 1 year).
//   A stolen device token buys no more: each device has the same limit.
// - Invitation code (10^6 values, an invitation lives 15 minutes): at most
//   kJoinFailuresPerHour = 40 wrong codes an hour farm-wide; two windows can
//   meet within 15 minutes, so at most 80 guesses during one invitation's
//   life. With up to 12 invitations open at once the odds of hitting one
//   are at most 80 x 12 / 10^6 = 0.00096 < 1/1000.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace veldra::wifi {

inline constexpr int kFailuresPerAddress = 5;          // per minute
inline constexpr int kSecretFailuresPerAccount = 10;   // wrong PIN or password, per hour, unknown devices
inline constexpr int kSecretFailuresPerDevice = 10;    // per hour, for each known device
inline constexpr int kJoinFailuresPerHour = 40;        // wrong invitation codes, farm-wide
inline constexpr std::int64_t kMinuteMs = 60'000;
inline constexpr std::int64_t kHourMs = 3'600'000;

// "Trop de tentatives. Réessayez dans …" with the real wait.
std::string TooManyAttemptsText(std::int64_t wait_ms);

class AttemptLimits {
 public:
  // Each answers the wait left (ms) when refused now, nothing otherwise.
  // Join, salt and login from this address.
  std::optional<std::int64_t> AddressWait(std::string_view address, std::int64_t now) const;
  // Invitation codes, farm-wide (the join route only).
  std::optional<std::int64_t> JoinWait(std::int64_t now) const;
  // Logins of this (lower-cased) identifiant from a device it does not know.
  std::optional<std::int64_t> AccountWait(std::string_view identifiant, std::int64_t now) const;
  // Logins from this known device (its token hash).
  std::optional<std::int64_t> DeviceWait(std::string_view device, std::int64_t now) const;

  // An identifiant or code that matched nothing, or a wrong secret.
  void CheckFailed(std::string_view address, std::int64_t now);
  void JoinFailed(std::int64_t now);
  // A wrong PIN or password for an existing identifiant, from a known device
  // (its hash) or from an unknown one (empty).
  void SecretFailed(std::string_view identifiant, std::string_view device, std::int64_t now);
  // A sign-in of this account refused, for the owner's team screen.
  void NoteRefusal(std::string_view identifiant, std::int64_t now);
  // Refusals per identifiant over the last hour.
  std::unordered_map<std::string, int> RefusalsLastHour(std::int64_t now);

 private:
  struct Window {
    std::int64_t start = 0;
    int failures = 0;
  };
  static std::optional<std::int64_t> Wait(const Window* w, int limit, std::int64_t length, std::int64_t now);
  static void Count(Window& w, std::int64_t length, std::int64_t now);
  // Keeps the tables small: windows that are over are forgotten.
  template <typename Map>
  static void Forget(Map& windows, std::int64_t length, std::int64_t now);

  Window joins_;
  std::unordered_map<std::string, Window> by_address_;
  std::unordered_map<std::string, Window> by_account_;
  std::unordered_map<std::string, Window> by_device_;
  std::unordered_map<std::string, std::deque<std::int64_t>> refusals_;
};

}  // namespace veldra::wifi
