#pragma once
// What the server keeps across restarts, in <root>/VELDRA/<package>/:
// - wifi_promises.<N>.log: everything a 200 answer promises, appended and
//   synced before the answer (queued writes with their operation
//   identifiers, first accesses, consumed invitations);
// - wifi_state.json: the log folded in at the owner's pull or when the log
//   grows large (applied identifiers, revision, the accounts and invitations
//   the server changed), with "journal": N, the log that follows it; that
//   log starts with the writes still queued, one a line. A file without
//   "journal" (older versions) holds its queue itself and is followed by log 0;
// - wifi_sessions.json: the sessions, apart, so that a write costs the same
//   however many sessions are stored.
// Both hold secrets (tokens, hashes): readable by their owner only.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "wifi/state.h"

namespace veldra::wifi {

// Where a failed save is reported (standard error unless a test listens).
using ErrorReport = std::function<void(const std::string& line)>;

struct StateStore {
  std::optional<std::filesystem::path> root;  // nothing is kept without one
  ErrorReport report;
};

// Sessions activity reaches the disk with a later save, at most this late.
inline constexpr std::int64_t kSessionsActivitySaveMs = 60'000;
// Deeper files are not read (ours never are).
inline constexpr std::size_t kMaxStateFileDepth = 80;

// <root>/VELDRA/<sanitised package id>/wifi_state.json (or wifi_sessions.json);
// nothing without a root.
std::optional<std::filesystem::path> StateFilePath(
    const std::optional<std::filesystem::path>& root, const std::string& identifiant_paquet);
std::optional<std::filesystem::path> SessionsFilePath(
    const std::optional<std::filesystem::path>& root, const std::string& identifiant_paquet);

// The log is folded into the state file once it passes WifiState's
// compact_min_bytes, or the last state file's size when larger: each byte
// is then rewritten at most about once.
std::optional<std::filesystem::path> PromiseLogPath(const std::optional<std::filesystem::path>& root,
                                                    const std::string& identifiant_paquet, std::uint64_t generation);

// Log records.
std::string MutationRecord(const QueuedMutation& m, std::uint64_t revision);
std::string AccountsRecord(const Json& comptes);
std::string InvitationsRecord(const Json& invitations);

// Each returns "" once written (or when there is no root), else the failure,
// which has been reported; the caller decides what it may still answer.
// Writes the state file from memory and starts the next log, which then
// holds every later promise. On failure the current log goes on.
std::string SavePromises(WifiState& st, const StateStore& store);
// The same when the log has passed its size.
std::string CompactIfLarge(WifiState& st, const StateStore& store);
// A log to append to: "" when one is open (or without a root).
std::string EnsurePromiseLog(WifiState& st, const StateStore& store);
std::string SaveSessions(WifiState& st, const StateStore& store, std::int64_t now);
// The sessions again when only activity times moved and the last write is
// older than kSessionsActivitySaveMs.
void SaveSessionsIfDue(WifiState& st, const StateStore& store, std::int64_t now);

// Both files; true once both are written.
bool SaveStateFile(WifiState& st, const std::optional<std::filesystem::path>& root,
                   const ErrorReport& report = nullptr, std::int64_t now = 0);

// Takes back the sessions still valid at `now`, the operation identifiers,
// the larger revision, the queued writes (replayed onto the tables) and the
// server's account and invitation changes, from the state file and then its
// log, whose torn last record (never answered) is cut off. Missing or
// unreadable files change nothing. Leftover temporary files are removed.
// When the log of this folder is already in use, memory is ahead of the
// files and only the sessions are read.
void RestoreStateFile(WifiState& st, const std::optional<std::filesystem::path>& root,
                      std::int64_t now);

}  // namespace veldra::wifi
