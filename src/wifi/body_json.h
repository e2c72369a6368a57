#pragma once
// JSON text from the network into an ordered value, in time linear in its
// size. The library's own builder looks every new member up among the ones
// before it, so one object of a few hundred thousand members (a 4 MiB body)
// would take many minutes to read.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "common/json.h"

namespace veldra::wifi {

struct ParsedJson {
  std::optional<Json> value;  // nothing when refused
  bool too_deep = false;      // refused for nesting deeper than max_depth
  std::string error;          // the parser's description, when not JSON
};

// The value, or a refusal when the text is not JSON or nests arrays and
// objects deeper than max_depth. Members keep their order; a repeated member
// keeps its first place and takes its last value, as the library does.
ParsedJson ParseJsonLimited(std::string_view text, std::size_t max_depth);

// The value alone.
std::optional<Json> ParseJsonLinear(std::string_view text, std::size_t max_depth);

}  // namespace veldra::wifi
