#pragma once
// One app window host per user: the running host leaves its port and a key
// in an owner-only file of the data folder; a second start hands the key
// back to it and it opens a new window instead of a second host starting.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/io_status.h"

namespace veldra {

struct AppInstance {
  std::uint16_t port = 0;
  std::string key;
};

std::filesystem::path AppInstanceFile(const std::filesystem::path& data_dir);

platform::IoError WriteAppInstance(const std::filesystem::path& file, const AppInstance& instance);

// Nothing when the file is missing or not ours in form.
std::optional<AppInstance> ReadAppInstance(const std::filesystem::path& file);

// Removes the file when it still names `key` (a later host may own it now).
void RemoveAppInstance(const std::filesystem::path& file, const std::string& key);

// Asks the host listening on 127.0.0.1:port for a new window. True when it
// answered that the window is opening; false when nothing answers (a stale
// file) or it refused, within `limit`.
bool AskRunningHost(const AppInstance& instance, std::chrono::milliseconds limit);

}  // namespace veldra
