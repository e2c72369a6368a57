#pragma once
// Hands a file path or a link to the desktop's default program.
#include <optional>
#include <string>

namespace veldra::platform {

// Starts `xdg-open <target>` (argument vector, no shell) and returns at once
// without waiting for it. Returns the system's error text when the program
// cannot be started, nothing on success.
std::optional<std::string> OpenWithDefaultProgram(const std::string& target);

}  // namespace veldra::platform
