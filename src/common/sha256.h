#pragma once
// SHA-256 (FIPS 180-4), for storing device tokens as hashes only.
#include <string>
#include <string_view>

namespace veldra {

// The digest of `bytes` as 64 lower-case hexadecimal digits.
std::string Sha256Hex(std::string_view bytes);

}  // namespace veldra
