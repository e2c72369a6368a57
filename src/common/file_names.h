#pragma once
// The file-name rule shared by the save command and the Wi-Fi state folder.
#include <string>
#include <string_view>

namespace veldra {

// Keeps ASCII letters, digits, space, "_", "-" and "."; every other
// character becomes one "_" (an invalid byte too); leading and trailing dots
// go; an empty result or one holding ".." gives `fallback`.
std::string SanitizeFileName(std::string_view name, std::string_view fallback);

}  // namespace veldra
