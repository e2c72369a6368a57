/*
 * Appends and truncates on Windows through handles opened with CreateFileW on the extended path.
 * Each call opens the file, works on it, flushes it with FlushFileBuffers and closes it. After a
 * failed append, CutAt restores the starting size.
 */
#include "platform/file_append.h"

#include <windows.h>

#include <algorithm>

#include "platform/errors.h"
#include "platform/utf16_win.h"

namespace veldra::platform {

namespace {

HANDLE OpenExisting(const std::filesystem::path& target) {
  // OPEN_EXISTING never creates the file. FILE_SHARE_READ lets others read but not write or delete
  // while it is open.
  return ::CreateFileW(ExtendedPath(target).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Moves the file pointer to size, then SetEndOfFile makes that position the new end. This works
// for shrinking as well as growing.
bool CutAt(HANDLE h, std::uint64_t size) {
  LARGE_INTEGER at;
  at.QuadPart = static_cast<LONGLONG>(size);
  return ::SetFilePointerEx(h, at, nullptr, FILE_BEGIN) && ::SetEndOfFile(h);
}

}  // namespace

IoError AppendToFile(const std::filesystem::path& target, std::string_view bytes, std::uint64_t* size_before) {
  HANDLE h = OpenExisting(target);
  if (h == INVALID_HANDLE_VALUE) return ErrorOf(static_cast<int>(::GetLastError()));
  int err = 0;
  // A zero offset from FILE_END returns the current size in end, which is where writing starts.
  LARGE_INTEGER zero{}, end{};
  if (!::SetFilePointerEx(h, zero, &end, FILE_END)) err = static_cast<int>(::GetLastError());
  if (size_before) *size_before = static_cast<std::uint64_t>(end.QuadPart);
  while (err == 0 && !bytes.empty()) {
    // WriteFile takes a DWORD length, so writes go in pieces of at most 16 MiB (1 << 24). For
    // example, 40 MiB is written as 16, 16 and 8.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 24));
    DWORD n = 0;
    if (!::WriteFile(h, bytes.data(), chunk, &n, nullptr)) {
      err = static_cast<int>(::GetLastError());
      break;
    }
    // WriteFile may report fewer bytes than asked, and the loop writes the remainder.
    bytes.remove_prefix(n);
  }
  if (err == 0 && !::FlushFileBuffers(h)) err = static_cast<int>(::GetLastError());
  if (err != 0 && CutAt(h, static_cast<std::uint64_t>(end.QuadPart))) (void)::FlushFileBuffers(h);
  ::CloseHandle(h);
  return err == 0 ? IoError{} : ErrorOf(err);
}

IoError TruncateFile(const std::filesystem::path& target, std::uint64_t size) {
  HANDLE h = OpenExisting(target);
  if (h == INVALID_HANDLE_VALUE) return ErrorOf(static_cast<int>(::GetLastError()));
  int err = 0;
  // GetLastError reports whichever of the seek, the cut or the flush failed.
  if (!CutAt(h, size) || !::FlushFileBuffers(h)) err = static_cast<int>(::GetLastError());
  ::CloseHandle(h);
  return err == 0 ? IoError{} : ErrorOf(err);
}

}  // namespace veldra::platform
