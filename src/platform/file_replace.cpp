#include "platform/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "platform/errors.h"

namespace veldra::platform {
namespace fs = std::filesystem;

namespace {

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Only a short head of the target's name: a name near the system's length
// limit must not make its temporary sibling too long to create.
constexpr std::size_t kTempNameHead = 32;

// A fresh temporary file beside `target`; -1 with errno set on failure.
int CreateSibling(const fs::path& target, mode_t mode, fs::path& temp_path) {
  // Clock ticks and the thread make names distinct; O_EXCL settles the rest
  // (and never follows a link planted under that name).
  const auto tick = std::chrono::steady_clock::now().time_since_epoch().count();
  const auto thread = std::hash<std::thread::id>{}(std::this_thread::get_id());
  std::string head = target.filename().string().substr(0, kTempNameHead);
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp_path = target.parent_path() / ("." + head + "." + std::to_string(::getpid()) + "-" +
                                        std::to_string(thread % 100000) + "-" + std::to_string(tick) + "-" +
                                        std::to_string(attempt) + ".tmp");
    const int fd = ::open(temp_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// The rename itself reaches the disk only with its folder.
void SyncFolder(const fs::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);  // some file systems cannot sync a folder; the data is in place
  ::close(fd);
}

}  // namespace

IoError ReplaceFile(const fs::path& target, std::string_view bytes, FileAccess access) {
  const mode_t mode = access == FileAccess::kOwnerOnly ? 0600 : 0666;
  fs::path temp;
  const int fd = CreateSibling(target, mode, temp);
  if (fd < 0) return ErrorOf(errno);
  int err = 0;
  if (!WriteAll(fd, bytes) || ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && ::rename(temp.c_str(), target.c_str()) != 0) err = errno;
  if (err != 0) {
    ::unlink(temp.c_str());
    return ErrorOf(err);
  }
  SyncFolder(target.parent_path());
  return {};
}

}  // namespace veldra::platform
