/*
 * Tolerant readers over nlohmann ordered_json. Member returns a pointer or nullptr instead of
 * throwing. TextOf, IsTrue and NonNegative build on Member, so a missing member or wrong type
 * reads as "", false or nothing.
 */
#include "common/json.h"

namespace veldra {

const Json* Member(const Json& v, const char* key) {
  if (!v.is_object()) return nullptr;
  auto it = v.find(key);
  return it == v.end() ? nullptr : &*it;
}

Json* Member(Json& v, const char* key) {
  if (!v.is_object()) return nullptr;
  auto it = v.find(key);
  return it == v.end() ? nullptr : &*it;
}

std::string TextOf(const Json& v, const char* key) {
  const Json* m = Member(v, key);
  return (m && m->is_string()) ? m->get<std::string>() : std::string();
}

bool IsTrue(const Json& v, const char* key) {
  const Json* m = Member(v, key);
  return m && m->is_boolean() && m->get<bool>();
}

std::optional<std::uint64_t> NonNegative(const Json* v) {
  if (!v) return std::nullopt;
  // Unsigned is tested first because values above the int64 range are stored unsigned; a negative
  // integer or a float gives nothing.
  if (v->is_number_unsigned()) return v->get<std::uint64_t>();
  if (v->is_number_integer()) {
    std::int64_t i = v->get<std::int64_t>();
    if (i >= 0) return static_cast<std::uint64_t>(i);
  }
  return std::nullopt;
}

// An indent of -1 gives compact text, and replace swaps invalid UTF-8 for U+FFFD instead of
// throwing.
std::string DumpJson(const Json& v) { return v.dump(-1, ' ', false, Json::error_handler_t::replace); }

}  // namespace veldra
