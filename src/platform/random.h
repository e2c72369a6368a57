#pragma once
// Bytes from the system's cryptographic random source.
#include <cstddef>
#include <optional>
#include <string>

namespace veldra::platform {

// Fills buf completely, or returns false (never a partial or weak result).
bool SecureRandomBytes(void* buf, std::size_t len);

// 2 * bytes lower-case hexadecimal digits, or nothing when the source failed.
std::optional<std::string> SecureRandomHex(std::size_t bytes);

}  // namespace veldra::platform
