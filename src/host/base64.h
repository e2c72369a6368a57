#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace veldra {

// Standard Base64 (A-Z a-z 0-9 + /). Spaces, tabs, line feeds, form feeds
// and carriage returns are skipped; decoding stops at the first "=", so
// padding is optional; leftover bits that do not fill a byte are dropped.
// Any other character makes the whole decode fail (nothing returned).
std::optional<std::string> DecodeBase64(std::string_view text);

}  // namespace veldra
