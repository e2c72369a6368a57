#pragma once
// The small text rules shared by the routes.
#include <cstdint>
#include <string>
#include <string_view>

namespace veldra::wifi {

std::string Trim(std::string_view s);
std::string AsciiLower(std::string_view s);

// Equality whose time depends only on the lengths.
bool ConstantTimeEquals(std::string_view a, std::string_view b);

// AAAA-MM-JJTHH:MM:SS.mmmZ for milliseconds since 1970-01-01 UTC.
std::string IsoUtcMs(std::int64_t ms);

}  // namespace veldra::wifi
