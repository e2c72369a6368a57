/*
 * Converts text between UTF-8 and UTF-16 for Win32 calls and builds extended-length "\\?\" paths.
 */
#include "platform/utf16_win.h"

#include <windows.h>

namespace veldra::platform {

std::wstring Utf16FromUtf8(std::string_view text) {
  // Empty input returns early, because a zero length makes the conversion call fail.
  if (text.empty()) return {};
  // With no output buffer the call returns the number of wide characters needed; the second call
  // fills a string of exactly that size.
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

std::string Utf8FromUtf16(std::wstring_view text) {
  if (text.empty()) return {};
  const int n =
      ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

std::wstring ExtendedPath(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::path full = std::filesystem::absolute(path, ec);
  // When absolute() fails, the path is returned as given, without a prefix.
  if (ec) return path.wstring();
  // lexically_normal removes "." and ".." segments, which the "\\?\" form hands to the system
  // untouched.
  std::wstring text = full.lexically_normal().make_preferred().wstring();
  if (text.starts_with(L"\\\\?\\")) return text;
  // Example: \\server\share\a becomes \\?\UNC\server\share\a, while C:\a becomes \\?\C:\a.
  if (text.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + text.substr(2);  // \\server\share
  return L"\\\\?\\" + text;
}

}  // namespace veldra::platform
