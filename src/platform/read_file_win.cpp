#include <windows.h>

#include "platform/read_file.h"
#include "platform/utf16_win.h"

namespace veldra::platform {

std::optional<std::string> ReadRegularFile(const std::filesystem::path& path) {
  // Shared delete: a writer may replace the file while we read it.
  HANDLE h = ::CreateFileW(ExtendedPath(path).c_str(), GENERIC_READ,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  // Folders cannot be opened this way; devices and pipes are not disk files.
  if (::GetFileType(h) != FILE_TYPE_DISK) {
    ::CloseHandle(h);
    return std::nullopt;
  }
  std::string bytes;
  char buf[65536];
  for (;;) {
    DWORD n = 0;
    if (!::ReadFile(h, buf, sizeof buf, &n, nullptr)) {
      ::CloseHandle(h);
      return std::nullopt;
    }
    if (n == 0) break;
    bytes.append(buf, n);
  }
  ::CloseHandle(h);
  return bytes;
}

}  // namespace veldra::platform
