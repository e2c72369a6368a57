#pragma once
// The file-name rule shared by the save command and the Wi-Fi state folder.
#include <string>
#include <string_view>

namespace veldra {

// Keeps ASCII letters, digits, space, "_", "-" and "."; every other
// character becomes one "_" (an invalid byte too); leading dots and trailing
// dots and spaces go; an empty result or one holding ".." gives `fallback`;
// a Windows device name ("CON", "nul.txt", "COM1") gets a leading "_". The
// same rule on every system, so a file copied to Windows keeps its name.
std::string SanitizeFileName(std::string_view name, std::string_view fallback);

}  // namespace veldra
