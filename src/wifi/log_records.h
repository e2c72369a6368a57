#pragma once
// Reading back the log's mutation lines as this server writes them,
// without building a document for each: most of the start-up time with a
// long queue. The record's own text is kept as written (compact JSON).
#include <cstdint>
#include <optional>
#include <string_view>

#include "wifi/state.h"

namespace veldra::wifi {

struct LoggedMutation {
  QueuedMutation mutation;
  std::uint64_t revision = 0;
};

// {"m":{"op_uuid":…,"type":…,"table":…,"record":…|"id":…,"utilisateur":…},"r":N}
// exactly; nothing for any other line (read then the general way).
std::optional<LoggedMutation> ReadLoggedMutation(std::string_view line);

}  // namespace veldra::wifi
