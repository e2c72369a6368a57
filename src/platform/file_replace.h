#pragma once
// Replacing a whole file so that a crash, a full disk or a concurrent writer
// leaves either the old content or the new one, never a torn file.
#include <filesystem>
#include <string_view>

#include "platform/io_status.h"

namespace veldra::platform {

enum class FileAccess {
  kShared,     // as a plain create gives (0666 less the umask)
  kOwnerOnly,  // readable and writable by the owner alone (secrets)
};

// Writes `bytes` into a fresh temporary file beside `target`, flushes it to
// the disk, renames it over `target` and flushes the folder, so the new
// content survives a power cut once this returns ok. The folder must exist.
// On failure the temporary file is removed and `target` is left as it was.
IoError ReplaceFile(const std::filesystem::path& target, std::string_view bytes, FileAccess access);

}  // namespace veldra::platform
