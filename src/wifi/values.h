#pragma once
// Tolerant reads of JSON members and the small text rules shared by the
// routes: a member that is missing or of another type reads as absent.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "main/command.h"

namespace veldra::wifi {

// The member, or nullptr when v is not an object or lacks it.
const Json* Member(const Json& v, const char* key);
Json* Member(Json& v, const char* key);

// The member as text; "" when absent or not a text.
std::string TextOf(const Json& v, const char* key);
// True only for the boolean true.
bool IsTrue(const Json& v, const char* key);
// A non-negative integer value (not a float).
std::optional<std::uint64_t> NonNegative(const Json* v);

std::string Trim(std::string_view s);
std::string AsciiLower(std::string_view s);

// Length of the valid UTF-8 sequence starting at s[i], or 0 when none.
std::size_t Utf8SequenceLength(std::string_view s, std::size_t i);
// Invalid UTF-8 sequences replaced by U+FFFD.
std::string ValidUtf8(std::string_view s);
// The first n code points of a valid UTF-8 text.
std::string FirstChars(std::string_view utf8, std::size_t n);

// Equality whose time depends only on the lengths.
bool ConstantTimeEquals(std::string_view a, std::string_view b);

// AAAA-MM-JJTHH:MM:SS.mmmZ for milliseconds since 1970-01-01 UTC.
std::string IsoUtcMs(std::int64_t ms);

// Compact JSON text; never throws on invalid UTF-8 in strings.
std::string Dump(const Json& v);

}  // namespace veldra::wifi
