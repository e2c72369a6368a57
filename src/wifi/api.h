#pragma once
// The JSON routes under /api/wifi/ and the owner's pull of queued writes.
// Every function here runs with the state lock held.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "wifi/http_types.h"
#include "wifi/state.h"
#include "wifi/state_file.h"

namespace veldra::wifi {

enum class ApiRoute { kInfo, kSalt, kRejoindre, kLogin, kSnapshot, kMutate, kLogout };

// The role matrix as the server applies it to collaborators' writes (tests/fixtures/roles.json
// holds the same rows for both tiers' tests); a role it does not know reads only.
bool MayWrite(std::string_view role);
bool MayDelete(std::string_view role);

// The route that takes this method and path, if any.
std::optional<ApiRoute> FindApiRoute(std::string_view method, std::string_view path);

struct ApiContext {
  WifiState& st;
  std::int64_t now;  // ms since 1970-01-01 UTC
  const std::optional<std::filesystem::path>& data_root;
  ErrorReport report_error = nullptr;  // standard error when empty
  // Set by a route that appended a promise: its answer may only go out once
  // the log is synced this far (PromiseLog::WaitDurable, without the lock).
  std::uint64_t wait_for = 0;
};

// The refusal of a change that could not be made durable.
Response NotSavedResponse(const std::string& why);

// Whether the route reads a JSON body (parsed by the caller before it takes
// the state lock, so a large body never holds the other requests up).
bool RouteReadsBody(ApiRoute route);

Response HandleApi(ApiContext& ctx, ApiRoute route, const Request& req, Json body);
// Same, parsing the body itself.
Response HandleApi(ApiContext& ctx, ApiRoute route, const Request& req);

struct PullReport {
  bool ok = false;
  std::string text;   // the report as JSON text, when ok
  std::string error;  // French text, when not
};

// Hands the queue over (leaving it empty) with the accounts and invitations
// the server changed and the active sessions, once the emptied queue is on
// disk: a report is never handed over twice, even across a crash. When that
// write fails nothing is taken and the owner's next pull tries again.
PullReport TakePullReport(WifiState& st, std::int64_t now, const StateStore& store);

// Request bodies: JSON objects nested no deeper than this; anything else
// counts as an empty object.
inline constexpr std::size_t kMaxBodyDepth = 64;
Json ParseBody(std::string_view body);

}  // namespace veldra::wifi
