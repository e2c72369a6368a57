#pragma once
// wifi_state.json: the sessions, applied operation identifiers and revision,
// kept across restarts of the application. It holds live session tokens, so
// it is readable by its owner only and replaced atomically.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "wifi/state.h"

namespace veldra::wifi {

// Where a failed save is reported (standard error unless a test listens).
using ErrorReport = std::function<void(const std::string& line)>;

// <root>/VELDRA/<sanitised package id>/wifi_state.json; nothing without a root.
std::optional<std::filesystem::path> StateFilePath(
    const std::optional<std::filesystem::path>& root, const std::string& identifiant_paquet);

// Writes the file; false on any failure, which is reported (the caller
// carries on with its memory state, and the next change saves again).
// Without a root nothing is written and false is returned silently.
bool SaveStateFile(const WifiState& st, const std::optional<std::filesystem::path>& root,
                   const ErrorReport& report = nullptr);

// Takes back the sessions still valid at `now`, the operation identifiers and
// the larger revision. A missing or unreadable file changes nothing.
void RestoreStateFile(WifiState& st, const std::optional<std::filesystem::path>& root,
                      std::int64_t now);

}  // namespace veldra::wifi
