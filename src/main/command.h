#pragma once
// Shared shape of native commands: a command gets its JSON arguments and
// returns a JSON result, or throws CommandError with the French text the
// front end shows.
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

namespace veldra {

using Json = nlohmann::ordered_json;

struct CommandError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace veldra

#include <functional>
#include <map>

namespace veldra {

// Name -> handler. The dispatcher matches names exactly.
using CommandFn = std::function<Json(const Json& args)>;
using CommandTable = std::map<std::string, CommandFn, std::less<>>;

}  // namespace veldra
