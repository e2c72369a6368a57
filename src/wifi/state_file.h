#pragma once
// What the server keeps across restarts, in <root>/VELDRA/<package>/:
// - wifi_state.json: everything a 200 answer promises, written as one atomic
//   replacement before the answer: applied operation identifiers, revision,
//   the queued writes, and the accounts and invitations the server changed;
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

// Each returns "" once written (or when there is no root), else the failure,
// which has been reported; the caller decides what it may still answer.
std::string SavePromises(const WifiState& st, const StateStore& store);
std::string SaveSessions(WifiState& st, const StateStore& store, std::int64_t now);
// The sessions again when only activity times moved and the last write is
// older than kSessionsActivitySaveMs.
void SaveSessionsIfDue(WifiState& st, const StateStore& store, std::int64_t now);

// Both files; true once both are written.
bool SaveStateFile(WifiState& st, const std::optional<std::filesystem::path>& root,
                   const ErrorReport& report = nullptr, std::int64_t now = 0);

// Takes back the sessions still valid at `now`, the operation identifiers,
// the larger revision, the queued writes (replayed onto the tables) and the
// server's account and invitation changes. Missing or unreadable files
// change nothing.
void RestoreStateFile(WifiState& st, const std::optional<std::filesystem::path>& root,
                      std::int64_t now);

}  // namespace veldra::wifi
