#pragma once
// Whole-file reads for small files (state file, assets served from disk).
#include <filesystem>
#include <optional>
#include <string>

namespace veldra::platform {

// The file's bytes, or nothing when it cannot be opened or read. Only
// regular files are read: a folder, a FIFO or a device gives nothing.
std::optional<std::string> ReadRegularFile(const std::filesystem::path& path);

}  // namespace veldra::platform
