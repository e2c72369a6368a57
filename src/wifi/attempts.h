#pragma once
// Limits on failed code and credential checks, so that a 6-digit invitation
// code or PIN cannot be tried through at network speed. Every count runs in a
// fixed window opened by its first failure.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace veldra::wifi {

inline constexpr int kFailuresPerAddress = 5;      // per minute
inline constexpr int kFailuresPerDevice = 30;      // per minute, all addresses together
inline constexpr int kSecretFailuresPerLogin = 10;  // wrong PIN or password, per hour and identifiant
inline constexpr std::int64_t kMinuteMs = 60'000;
inline constexpr std::int64_t kHourMs = 3'600'000;

inline constexpr const char* kTooManyAttempts = "Trop de tentatives. Réessayez dans une minute.";

class AttemptLimits {
 public:
  // Join, salt and login from this address are refused for now.
  bool AddressBlocked(std::string_view address, std::int64_t now) const;
  // Logins of this (lower-cased) identifiant are refused for now.
  bool LoginBlocked(std::string_view identifiant, std::int64_t now) const;

  // A code or identifiant that matched nothing, or a wrong PIN or password.
  void CheckFailed(std::string_view address, std::int64_t now);
  // A wrong PIN or password for an existing identifiant (counted above too).
  void SecretFailed(std::string_view identifiant, std::int64_t now);

 private:
  struct Window {
    std::int64_t start = 0;
    int failures = 0;
  };
  static bool Full(const Window& w, int limit, std::int64_t length, std::int64_t now);
  static void Count(Window& w, std::int64_t length, std::int64_t now);
  // Keeps the tables small: windows that are over are forgotten.
  template <typename Map>
  static void Forget(Map& windows, std::int64_t length, std::int64_t now);

  Window device_;
  std::unordered_map<std::string, Window> by_address_;
  std::unordered_map<std::string, Window> by_login_;
};

}  // namespace veldra::wifi
