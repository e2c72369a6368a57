/*
 * Appends a batch to an existing file with POSIX calls and flushes its data. On any failure it
 * cuts the file back to the size it had when opened. TruncateFile cuts a file to a given size and
 * flushes it the same way.
 */
#include "platform/file_append.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/errors.h"

namespace veldra::platform {

IoError AppendToFile(const std::filesystem::path& target, std::string_view bytes, std::uint64_t* size_before) {
  // Without O_CREAT a missing file fails here, typically with ENOENT.
  const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return ErrorOf(errno);
  int err = 0;
  // Seeking to the end yields the file's current size, which is both the write position and the
  // rollback point.
  const off_t start = ::lseek(fd, 0, SEEK_END);
  if (start < 0) err = errno;
  if (size_before) *size_before = start < 0 ? 0 : static_cast<std::uint64_t>(start);
  while (err == 0 && !bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
    // A short write leaves the rest in bytes and the loop writes it next.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  if (err == 0 && ::fdatasync(fd) != 0) err = errno;
  // A batch that did not fully reach the disk is not left half in the file.
  if (err != 0 && start >= 0 && ::ftruncate(fd, start) == 0) (void)::fdatasync(fd);
  // A close error is reported only when nothing failed before it.
  if (::close(fd) != 0 && err == 0) err = errno;
  return err == 0 ? IoError{} : ErrorOf(err);
}

IoError TruncateFile(const std::filesystem::path& target, std::uint64_t size) {
  const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return ErrorOf(errno);
  int err = 0;
  // errno belongs to whichever of the two calls failed.
  if (::ftruncate(fd, static_cast<off_t>(size)) != 0 || ::fdatasync(fd) != 0) err = errno;
  if (::close(fd) != 0 && err == 0) err = errno;
  return err == 0 ? IoError{} : ErrorOf(err);
}

}  // namespace veldra::platform
