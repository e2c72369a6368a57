#include "platform/random.h"

#include <sys/random.h>

#include <cerrno>
#include <vector>

namespace veldra::platform {

bool SecureRandomBytes(void* buf, std::size_t len) {
  auto* p = static_cast<unsigned char*>(buf);
  while (len > 0) {
    ssize_t n = ::getrandom(p, len, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    len -= static_cast<std::size_t>(n);
  }
  return true;
}

std::optional<std::string> SecureRandomHex(std::size_t bytes) {
  std::vector<unsigned char> raw(bytes);
  if (!SecureRandomBytes(raw.data(), raw.size())) return std::nullopt;
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes * 2);
  for (unsigned char b : raw) {
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 15]);
  }
  return out;
}

}  // namespace veldra::platform
