// Windows: the system-preferred generator through BCryptGenRandom.
#include <windows.h>
#include <bcrypt.h>

#include <algorithm>

#include "platform/random.h"

namespace veldra::platform {

bool SecureRandomBytes(void* buf, std::size_t len) {
  auto* p = static_cast<unsigned char*>(buf);
  while (len > 0) {
    // BCryptGenRandom takes a ULONG length, so requests go in pieces of at most 1 GiB (1 << 30).
    // For example, 3 GiB is filled in three calls.
    const ULONG chunk = static_cast<ULONG>(std::min<std::size_t>(len, 1u << 30));
    // A null algorithm handle with BCRYPT_USE_SYSTEM_PREFERRED_RNG uses the system generator. A
    // failure on any piece returns false even when earlier pieces were filled.
    if (!BCRYPT_SUCCESS(::BCryptGenRandom(nullptr, p, chunk, BCRYPT_USE_SYSTEM_PREFERRED_RNG))) return false;
    p += chunk;
    len -= chunk;
  }
  return true;
}

}  // namespace veldra::platform
