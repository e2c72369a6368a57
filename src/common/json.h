#pragma once
// The JSON value every native part shares, tolerant member reads and the one
// way to write JSON text.
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace veldra {

// Keeps members in the order received: records are compared as JSON text.
using Json = nlohmann::ordered_json;

// The member, or nullptr when v is not an object or lacks it.
const Json* Member(const Json& v, const char* key);
Json* Member(Json& v, const char* key);

// The member as text; "" when absent or not a text.
std::string TextOf(const Json& v, const char* key);
// True only for the boolean true.
bool IsTrue(const Json& v, const char* key);
// A non-negative integer value (not a float).
std::optional<std::uint64_t> NonNegative(const Json* v);

// Compact JSON text; never throws on invalid UTF-8 in strings (replaced).
std::string DumpJson(const Json& v);

}  // namespace veldra
