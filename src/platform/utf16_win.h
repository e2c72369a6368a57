#pragma once
// Inside src/platform only: the Win32 API speaks UTF-16, the rest of the
// host UTF-8.
#include <filesystem>
#include <string>
#include <string_view>

namespace veldra::platform {

// Invalid input becomes U+FFFD rather than failing: names shown to the user
// must never vanish.
std::wstring Utf16FromUtf8(std::string_view text);
std::string Utf8FromUtf16(std::wstring_view text);

// `path` in the "\\?\" form, which lifts the 260-character limit, for the
// file calls made here directly; relative paths are made absolute first.
std::wstring ExtendedPath(const std::filesystem::path& path);

}  // namespace veldra::platform
