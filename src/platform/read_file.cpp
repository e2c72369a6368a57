/*
 * Reads a whole file with POSIX calls. It opens the path, uses fstat on the open descriptor to
 * confirm a regular file, then reads 64 KiB blocks until end of file.
 */
#include "platform/read_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace veldra::platform {

std::optional<std::string> ReadRegularFile(const std::filesystem::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  // fstat checks the descriptor actually being read, not the path, which could change in between.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  std::string bytes;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      // A read error discards what was read so far.
      return std::nullopt;
    }
    // A read of zero bytes means end of file, so an empty file gives an empty string, not nothing.
    if (n == 0) break;
    bytes.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return bytes;
}

}  // namespace veldra::platform
