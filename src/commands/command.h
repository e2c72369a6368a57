#pragma once
// Shared shape of native commands: a command gets its JSON arguments and
// returns a JSON result, or throws CommandError with the French text the
// front end shows.
#include <functional>
#include <map>
#include <stdexcept>
#include <string>

#include "common/json.h"

namespace veldra {

struct CommandError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Name -> handler. The dispatcher matches names exactly.
using CommandFn = std::function<Json(const Json& args)>;
using CommandTable = std::map<std::string, CommandFn, std::less<>>;

}  // namespace veldra
