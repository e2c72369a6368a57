/*
 * Finds the Chromium browser that shows the app window and runs it as a child process on POSIX
 * systems. StartChild builds the argument vector before fork, ties the child's life to the host,
 * and learns through a close-on-exec pipe whether exec succeeded. AwaitChild waits without
 * reaping, so the pid stays reserved; ReleaseChild reaps it, and WaitChild does both in that
 * order. StopChild only sends SIGTERM and never waits.
 */
#include "platform/app_browser.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <iostream>

#include "platform/errors.h"

extern char** environ;

namespace veldra::platform {
namespace {

namespace fs = std::filesystem;

bool IsExecutableFile(const fs::path& p) {
  struct stat st{};
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(p.c_str(), X_OK) == 0;
}

std::optional<fs::path> OnPath(const char* name) {
  const char* path = std::getenv("PATH");
  // An unset PATH falls back to this fixed list. Empty entries are skipped below rather than taken
  // as the current directory.
  std::string_view rest = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    const std::string_view dir = rest.substr(0, colon);
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    if (dir.empty()) continue;
    const fs::path candidate = fs::path(std::string(dir)) / name;
    if (IsExecutableFile(candidate)) return candidate;
  }
  return std::nullopt;
}

// Writes all of `len` bytes or gives up; used between fork and exec.
void WriteAll(int fd, const void* data, std::size_t len) {
  const char* p = static_cast<const char*>(data);
  while (len > 0) {
    const ssize_t n = ::write(fd, p, len);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    p += n;
    len -= static_cast<std::size_t>(n);
  }
}

}  // namespace

std::optional<fs::path> FindAppBrowser() {
  if (const char* chosen = std::getenv("VELDRA_APP_BROWSER"); chosen != nullptr && *chosen != '\0') {
    // Named explicitly: that one or none, never a silent substitute.
    if (IsExecutableFile(chosen)) return fs::path(chosen);
    return std::nullopt;
  }
  for (const char* name : {"chromium", "chromium-browser"}) {
    if (auto found = OnPath(name)) return found;
  }
  return std::nullopt;
}

std::optional<ChildProcess> StartChild(const fs::path& program, const std::vector<std::string>& arguments,
                                       std::string& error) {
  // Everything the child needs is made before fork: after it, only
  // async-signal-safe calls.
  std::string file = program.string();
  std::vector<std::string> owned;
  owned.reserve(arguments.size() + 1);
  owned.push_back(file);
  owned.insert(owned.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& a : owned) argv.push_back(a.data());
  argv.push_back(nullptr);

  // With O_CLOEXEC, a successful exec closes the write end and the parent's read sees end of file.
  // A failed exec writes errno there first.
  int report[2];  // the child writes errno here when exec fails
  if (::pipe2(report, O_CLOEXEC) != 0) {
    error = SystemErrorText(errno);
    return std::nullopt;
  }
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) {
    error = SystemErrorText(errno);
    ::close(report[0]);
    ::close(report[1]);
    return std::nullopt;
  }
  if (pid == 0) {
    // The browser ends with the host, even when the host is killed: a
    // browser left behind would keep the profile, and the next host's
    // window would open in it with the old port.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // If the parent died before prctl took effect, the death signal would never come, so the child
    // gives up at once.
    if (::getppid() != parent) ::_exit(127);
    // Standard input and output go to /dev/null; standard error stays inherited from the host.
    const int null_fd = ::open("/dev/null", O_RDWR);
    if (null_fd >= 0) {
      ::dup2(null_fd, 0);
      ::dup2(null_fd, 1);
      if (null_fd > 2) ::close(null_fd);
    }
    sigset_t none;
    // The signal mask survives fork and exec, so it is cleared to let the browser receive signals
    // such as SIGTERM.
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execve(file.c_str(), argv.data(), environ);
    const int failure = errno;
    WriteAll(report[1], &failure, sizeof failure);
    ::_exit(127);
  }
  ::close(report[1]);
  int failure = 0;
  ssize_t n;
  do {
    n = ::read(report[0], &failure, sizeof failure);
  } while (n < 0 && errno == EINTR);
  ::close(report[0]);
  // A full int means exec failed. The child has exited with 127 and is reaped here, so no zombie
  // is left.
  if (n == static_cast<ssize_t>(sizeof failure)) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    error = SystemErrorText(failure);
    return std::nullopt;
  }
  // The id is the pid; handle stays 0, since it is used only on Windows.
  return ChildProcess{static_cast<std::uint64_t>(pid), 0};
}

int AwaitChild(const ChildProcess& child) {
  if (child.id == 0) return -1;
  siginfo_t info{};
  int r;
  do {
    // WNOWAIT leaves the child waitable, so its pid cannot be reused until ReleaseChild reaps it.
    r = ::waitid(P_PID, static_cast<id_t>(child.id), &info, WEXITED | WNOWAIT);
  } while (r < 0 && errno == EINTR);
  // A child ended by a signal, or a failed wait, gives -1; only a normal exit returns its status.
  if (r < 0 || info.si_code != CLD_EXITED) return -1;
  return info.si_status;
}

void ReleaseChild(ChildProcess& child) {
  if (child.id == 0) return;
  int status = 0;
  while (::waitpid(static_cast<pid_t>(child.id), &status, 0) < 0 && errno == EINTR) {
  }
  // A zero id turns later AwaitChild, ReleaseChild and StopChild calls into no-ops.
  child.id = 0;
}

int WaitChild(ChildProcess& child) {
  const int code = AwaitChild(child);
  ReleaseChild(child);
  return code;
}

void StopChild(const ChildProcess& child) {
  if (child.id != 0) ::kill(static_cast<pid_t>(child.id), SIGTERM);
}

void ShowErrorMessage(const std::string& title, const std::string& text) {
  std::cerr << title << " : " << text << "\n";
  std::cerr.flush();
}

}  // namespace veldra::platform
