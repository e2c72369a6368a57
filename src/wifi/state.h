#pragma once
// The server's working copy and what only the server knows: sessions, the
// queue of collaborators' writes, applied operation identifiers, revision.
// Every function here runs with the state lock held; time comes in as
// milliseconds since 1970-01-01 UTC so the boundaries can be tested exactly.
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "common/json.h"

namespace veldra::wifi {

inline constexpr std::int64_t kSessionLifetimeMs = 86'400'000;
inline constexpr std::int64_t kSessionIdleMs = 300'000;
inline constexpr std::size_t kAppliedOpsKept = 1000;

struct WifiState {
  std::string app_nom = "VELDRA";
  std::string app_version = "1.2.0";
  std::string identifiant_paquet = "com.veldra.app";
  Json comptes = Json::array();
  Json invitations = Json::array();
  Json tombstones = Json::array();
  Json sessions = Json::array();
  Json mutations = Json::array();
  std::deque<std::string> applied_op_uuids;
  std::string ip = "127.0.0.1";
  Json structure = nullptr;
  Json tables = Json::object();  // table name -> array of records
  std::uint64_t revision = 1;
  std::uint16_t port = 47820;
  bool comptes_modifies = false;
  bool invitations_modifiees = false;

  // Bumped whenever structure, tables or tombstones change, so their JSON
  // text can be reused between snapshot reads.
  std::uint64_t content_epoch = 0;
  struct {
    std::uint64_t epoch = ~std::uint64_t{0};
    std::string structure, tables, tombstones;
  } text_cache;
};

// Replaces what the owner's snapshot carries and replays the queued writes
// onto the new tables.
void ApplySnapshot(WifiState& st, Json snapshot);

// Applies one queued write to a map of tables (also used by the routes).
void ApplyMutationToTables(Json& tables, const Json& mutation);

// First account whose `id` is the given non-empty text, or nullptr.
Json* FindAccountById(Json& comptes, std::string_view id);
// First account whose lower-cased `identifiant` equals the non-empty key.
Json* FindAccountByLogin(Json& comptes, std::string_view lowered);

// A new session object for the account, logged in at `now`.
Json NewSession(const Json& account, const Json* device_label, std::int64_t now,
                const std::string& token);

struct SessionCheck {
  int status = 200;     // 401 on refusal
  std::string message;  // refusal text
  std::size_t index = 0;
  Json account;  // copy of the session's account
};
SessionCheck ValidateSession(WifiState& st, std::string_view token, std::int64_t now);

// Marks every session holding this non-empty token revoked; true when any did.
bool RevokeToken(WifiState& st, std::string_view token);

bool SessionIsActive(const Json& session, std::int64_t now);
Json ActiveSessions(const WifiState& st, std::int64_t now);

// Records an applied operation; upserts keep only the newest 1 000.
void RememberOp(WifiState& st, const std::string& op_uuid, bool trim);
bool OpAlreadyApplied(const WifiState& st, std::string_view op_uuid);

}  // namespace veldra::wifi
