#pragma once
#include <string>
#include <string_view>

namespace veldra {

// Keeps ASCII letters, digits, space, "_", "-" and "."; every other byte of
// a character becomes one "_" per character; leading and trailing dots go;
// an empty result or one holding ".." gives `fallback`.
std::string SanitizeFileName(std::string_view name, std::string_view fallback);

// Replaces every invalid UTF-8 sequence with U+FFFD.
std::string ToValidUtf8(std::string_view bytes);

}  // namespace veldra
