#pragma once
// Appending to an existing file and flushing it to the disk: the log of
// promises grows by whole batches, each on the disk once this returns ok.
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "platform/io_status.h"

namespace veldra::platform {

// Opens the existing `target` (never creates it), appends `bytes` and flushes
// file and data to the disk. On failure the file is cut back to its size
// before the call, as far as the system allows. `size_before` receives that size.
IoError AppendToFile(const std::filesystem::path& target, std::string_view bytes, std::uint64_t* size_before);

// Cuts an existing file to `size` bytes and flushes it.
IoError TruncateFile(const std::filesystem::path& target, std::uint64_t size);

}  // namespace veldra::platform
