#include "platform/random.h"

#include <vector>

namespace veldra::platform {

// Draws the raw bytes first, then writes two hex digits per byte, high half before low.
std::optional<std::string> SecureRandomHex(std::size_t bytes) {
  std::vector<unsigned char> raw(bytes);
  if (!SecureRandomBytes(raw.data(), raw.size())) return std::nullopt;
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes * 2);
  for (unsigned char b : raw) {
    // For example, byte 167 gives 167 >> 4 = 10, that is 'a', and 167 & 15 = 7, that is '7', so
    // the pair is "a7".
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 15]);
  }
  return out;
}

}  // namespace veldra::platform
