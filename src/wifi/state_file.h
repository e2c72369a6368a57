#pragma once
// wifi_state.json: the sessions, applied operation identifiers and revision,
// kept across restarts of the application. It holds live session tokens, so
// it is readable by its owner only and replaced atomically.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "wifi/state.h"

namespace veldra::wifi {

// Keeps ASCII letters, digits, space, "_", "-", "."; strips outer dots; falls
// back when the result is empty or holds "..".
std::string SanitizeFileName(std::string_view name, std::string_view fallback);

// <root>/VELDRA/<sanitised package id>/wifi_state.json; nothing without a root.
std::optional<std::filesystem::path> StateFilePath(
    const std::optional<std::filesystem::path>& root, const std::string& identifiant_paquet);

// Writes the file; false on any failure (the caller carries on regardless).
bool SaveStateFile(const WifiState& st, const std::optional<std::filesystem::path>& root);

// Takes back the sessions still valid at `now`, the operation identifiers and
// the larger revision. A missing or unreadable file changes nothing.
void RestoreStateFile(WifiState& st, const std::optional<std::filesystem::path>& root,
                      std::int64_t now);

}  // namespace veldra::wifi
