#pragma once
// The server's working copy and what only the server knows: sessions, the
// queue of collaborators' writes, applied operation identifiers, revision.
// Every function here runs with the state lock held; time comes in as
// milliseconds since 1970-01-01 UTC so the boundaries can be tested exactly.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "common/json.h"
#include "host/version.h"
#include "wifi/attempts.h"
#include "wifi/body_json.h"
#include "wifi/promise_log.h"
#include "wifi/tables.h"

namespace veldra::wifi {

inline constexpr std::int64_t kSessionLifetimeMs = 86'400'000;
inline constexpr std::int64_t kSessionIdleMs = 300'000;
inline constexpr std::size_t kAppliedOpsKept = 1000;
// Stored sessions per account: a new login drops that account's oldest, so
// logging in again and again never grows the sessions file.
inline constexpr std::size_t kSessionsPerAccount = 20;
// Writes waiting for the owner's pull: beyond either bound a write is
// refused (503) until the owner's device has pulled, so that neither memory
// nor the start-up replay grows without end.
inline constexpr std::size_t kMaxQueuedWrites = 150'000;
inline constexpr std::size_t kMaxQueuedBytes = 64u << 20;
inline constexpr const char* kQueueFull =
    "L'appareil maître doit d'abord synchroniser : ouvrez VELDRA Ondivo sur l'appareil maître, puis réessayez.";

// A collaborator's applied write, waiting for the owner's pull.
struct QueuedMutation {
  std::string op_uuid;
  std::string type;  // "upsert" or "delete"
  std::string table;
  StoredRecord record;  // upsert
  std::string id;       // delete
  std::string utilisateur;
};

// {"op_uuid","type","table","record"|"id","utilisateur"} as compact JSON.
std::string MutationText(const QueuedMutation& m);
// Back from that form (state file, tests); nothing when it is not one.
std::optional<QueuedMutation> MutationFromJson(const Json& m);

struct WifiState {
  std::string app_nom = "VELDRA";
  std::string app_version = VELDRA_VERSION;
  std::string identifiant_paquet = "com.veldra.app";
  Json comptes = Json::array();
  Json invitations = Json::array();
  Json tombstones = Json::array();
  Json sessions = Json::array();
  std::deque<QueuedMutation> mutations;
  std::deque<std::string> applied_op_uuids;
  std::unordered_set<std::string> applied_index;  // the same identifiers, for lookups
  std::string ip = "127.0.0.1";
  Json structure = nullptr;
  Tables tables;
  std::uint64_t revision = 1;
  std::uint16_t port = 47820;
  bool comptes_modifies = false;
  bool invitations_modifiees = false;

  AttemptLimits attempts;

  // Bounds of the queue (tests lower them) and the record bytes it holds.
  std::size_t queue_limit = kMaxQueuedWrites;
  std::size_t queue_limit_bytes = kMaxQueuedBytes;
  std::size_t queued_bytes = 0;

  // Where promises are appended between two compactions into the state file.
  std::shared_ptr<PromiseLog> log = std::make_shared<PromiseLog>();
  // The log is folded in past the larger of compact_min_bytes (tests lower
  // it) and the last state file's size.
  std::uint64_t compact_min_bytes = 32u << 20;
  std::uint64_t compact_log_bytes = 32u << 20;

  // The snapshot answer's parts as text, made once after each change and
  // shared by every reader; empty when stale.
  struct {
    SharedText structure, tables, tombstones;
  } published;

  // When the sessions were last written, and whether a validation has moved
  // an activity time since (written with a later save, at most once a minute).
  std::int64_t sessions_saved_ms = 0;
  bool sessions_activity_pending = false;

  // Account (its id, else "@" + identifiant) -> hashes of the device tokens
  // given at its sign-ins, oldest first; kept in the sessions file.
  std::unordered_map<std::string, std::vector<std::string>> devices;

  // Token -> position in `sessions`, so that a request costs the same however
  // many sessions are stored. A hint only: every hit is checked against the
  // session itself, and a token found by a full scan rebuilds it.
  std::unordered_map<std::string, std::size_t> session_positions;
};

// The owner's snapshot is refused beyond this nesting (request bodies stop
// at 64 too): deeper values would make copies and serialisation recurse
// until the stack runs out.
inline constexpr std::size_t kMaxSnapshotDepth = 64;
inline constexpr const char* kSnapshotTooDeep = "Snapshot JSON invalide : plus de 64 niveaux d'imbrication.";
ParsedJson ParseSnapshot(std::string_view text);

// Replaces what the owner's snapshot carries and replays the queued writes
// onto the new tables.
void ApplySnapshot(WifiState& st, Json snapshot);

// Applies one queued write to the tables (replay onto a new snapshot).
void ReplayMutation(Tables& tables, const QueuedMutation& m);

// The published parts, made when stale.
const SharedText& PublishedStructure(WifiState& st);
const SharedText& PublishedTables(WifiState& st);
const SharedText& PublishedTombstones(WifiState& st);

// First account whose `id` is the given non-empty text, or nullptr.
Json* FindAccountById(Json& comptes, std::string_view id);
// First account whose lower-cased `identifiant` equals the non-empty key.
Json* FindAccountByLogin(Json& comptes, std::string_view lowered);

// A new session object for the account, logged in at `now`.
Json NewSession(const Json& account, const Json* device_label, std::int64_t now,
                const std::string& token);
// Appends the session, first dropping the oldest of that account's stored
// sessions (dead ones before live ones) beyond kSessionsPerAccount - 1.
void AddSession(WifiState& st, Json session, std::int64_t now);

// Devices remembered per account: a new one beyond drops the oldest.
inline constexpr std::size_t kDevicesPerAccount = 20;
std::string DeviceAccountKey(const Json& account);
bool KnowsDevice(const WifiState& st, const std::string& account_key, const std::string& device_hash);
// Replaces `old_hash` (when given and known) by `new_hash`.
void RememberDevice(WifiState& st, const std::string& account_key, const std::string& old_hash,
                    const std::string& new_hash);
Json DevicesJson(const WifiState& st);
void RestoreDevices(WifiState& st, const Json& devices);

struct SessionCheck {
  int status = 200;     // 401 on refusal
  std::string message;  // refusal text
  std::size_t index = 0;
  Json account;  // copy of the session's account
};
// Position of the first session holding this non-empty token.
std::optional<std::size_t> FindSession(WifiState& st, std::string_view token);
SessionCheck ValidateSession(WifiState& st, std::string_view token, std::int64_t now);

// Marks every session holding this non-empty token revoked; true when any did.
bool RevokeToken(WifiState& st, std::string_view token);

bool SessionIsActive(const Json& session, std::int64_t now);
Json ActiveSessions(const WifiState& st, std::int64_t now);

// Records an applied operation; upserts keep only the newest 1 000. Returns
// the identifiers dropped to make room, oldest first, for an undo.
std::vector<std::string> RememberOp(WifiState& st, const std::string& op_uuid, bool trim);
// Takes the newest identifier back and puts the dropped ones in front again.
void ForgetOp(WifiState& st, std::vector<std::string> dropped);
// The identifiers as a list again (after the list was replaced).
void IndexAppliedOps(WifiState& st);
bool OpAlreadyApplied(const WifiState& st, std::string_view op_uuid);

// The queue, with its byte count kept.
std::size_t QueuedSize(const QueuedMutation& m);
void QueueMutation(WifiState& st, QueuedMutation m);
void UnqueueLast(WifiState& st);

}  // namespace veldra::wifi
