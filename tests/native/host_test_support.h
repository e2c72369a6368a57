#pragma once
// Helpers for the host's tests: a temporary folder, environment overrides
// restored on exit, and the real executable run as a child through pipes.
#ifdef _WIN32
#include <winsock2.h>
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/random.h"

#ifndef _WIN32
extern char** environ;
#endif

namespace veldra::testing {

namespace fs = std::filesystem;

class TempDir {
 public:
  explicit TempDir(const std::string& prefix = "veldra-test-") {
    // A random name created exclusively: never a folder someone prepared.
    for (int attempt = 0; attempt < 10 && path_.empty(); ++attempt) {
      const fs::path candidate = fs::temp_directory_path() / (prefix + platform::SecureRandomHex(6).value_or("x"));
      std::error_code ec;
      if (fs::create_directory(candidate, ec)) path_ = candidate;
    }
    if (path_.empty()) throw std::runtime_error("no temporary folder");
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Sets or unsets environment variables for the lifetime of the object.
class EnvOverride {
 public:
  void Set(const std::string& name, const std::optional<std::string>& value) {
    if (!saved_.count(name)) {
      const char* old = ::getenv(name.c_str());
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    Apply(name, value);
  }
  ~EnvOverride() {
    for (const auto& [name, value] : saved_) Apply(name, value);
  }

 private:
  static void Apply(const std::string& name, const std::optional<std::string>& value) {
#ifdef _WIN32
    ::_putenv_s(name.c_str(), value ? value->c_str() : "");  // "" removes it
#else
    if (value) {
      ::setenv(name.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name.c_str());
    }
#endif
  }

  std::map<std::string, std::optional<std::string>> saved_;
};

inline std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline void WriteFile(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

#ifdef _WIN32
// Whether these tests run under Wine rather than Windows.
inline bool UnderWine() {
  HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// Process environment variables as the system keeps them (what
// GetEnvironmentVariableW reads and CreateProcessW hands down), restored on
// exit.
class SystemEnvironment {
 public:
  void Set(const std::wstring& name, const std::optional<std::wstring>& value) {
    if (!saved_.count(name)) saved_[name] = Get(name);
    ::SetEnvironmentVariableW(name.c_str(), value ? value->c_str() : nullptr);
  }
  ~SystemEnvironment() {
    for (const auto& [name, value] : saved_) ::SetEnvironmentVariableW(name.c_str(), value ? value->c_str() : nullptr);
  }
  static std::optional<std::wstring> Get(const std::wstring& name) {
    std::wstring value(32768, L'\0');
    const DWORD n = ::GetEnvironmentVariableW(name.c_str(), value.data(), static_cast<DWORD>(value.size()));
    if (n == 0 || n >= value.size()) return std::nullopt;
    value.resize(n);
    return value;
  }

 private:
  std::map<std::wstring, std::optional<std::wstring>> saved_;
};

// A program named without a folder is looked for beside the test program.
inline fs::path BesideTests(const fs::path& program) {
  if (program.has_parent_path()) return program;
  wchar_t self[MAX_PATH];
  const DWORD n = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  return fs::path(std::wstring(self, n)).parent_path() / program;
}

// Our environment changed by `changes` (an empty value removes the
// variable), as the block CreateProcessW takes with CREATE_UNICODE_ENVIRONMENT.
// Windows needs its own variables (SystemRoot...), so a child gets ours.
inline std::wstring EnvironmentBlock(const std::map<std::wstring, std::wstring>& changes) {
  std::map<std::wstring, std::wstring> vars;
  if (wchar_t* block = ::GetEnvironmentStringsW()) {
    for (const wchar_t* p = block; *p; p += wcslen(p) + 1) {
      const std::wstring entry(p);
      const std::size_t eq = entry.find(L'=', 1);
      if (eq != std::wstring::npos) vars[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    ::FreeEnvironmentStringsW(block);
  }
  for (const auto& [k, v] : changes) {
    if (v.empty()) {
      vars.erase(k);
    } else {
      vars[k] = v;
    }
  }
  std::wstring block;
  for (const auto& [k, v] : vars) block += k + L"=" + v + L'\0';
  block += L'\0';
  return block;
}

// The real executable as a child with piped stdin and stdout. Windows needs
// its own variables (SystemRoot...), so the child gets ours plus `env`.
class Child {
 public:
  Child(const std::vector<std::string>& args, const std::map<std::string, std::string>& env) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE child_in = nullptr, child_out = nullptr;
    if (!::CreatePipe(&child_in, &in_, &inherit, 0) || !::CreatePipe(&out_, &child_out, &inherit, 0)) {
      throw std::runtime_error("pipe");
    }
    ::SetHandleInformation(in_, HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation(out_, HANDLE_FLAG_INHERIT, 0);
    std::wstring command;
    for (std::size_t i = 0; i < args.size(); ++i) {
      const std::wstring a = i == 0 ? BesideTests(args[0]).wstring() : fs::path(args[i]).wstring();
      command += (i ? L" \"" : L"\"") + a + L"\"";
    }
    std::map<std::wstring, std::wstring> changes;
    for (const auto& [k, v] : env) changes[fs::path(k).wstring()] = fs::path(v).wstring();
    std::wstring block = EnvironmentBlock(changes);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = child_in;
    si.hStdOutput = child_out;
    si.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION pi{};
    const BOOL started = ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE,
                                          CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW, block.data(), nullptr,
                                          &si, &pi);
    ::CloseHandle(child_in);
    ::CloseHandle(child_out);
    if (!started) throw std::runtime_error("spawn failed");
    ::CloseHandle(pi.hThread);
    process_ = pi.hProcess;
  }
  ~Child() {
    CloseInput();
    if (out_ != nullptr) ::CloseHandle(out_);
    if (process_ != nullptr) {
      ::TerminateProcess(process_, 1);
      ::WaitForSingleObject(process_, INFINITE);
      ::CloseHandle(process_);
    }
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool WriteLine(const std::string& line) {
    const std::string data = line + "\n";
    DWORD n = 0;
    return ::WriteFile(in_, data.data(), static_cast<DWORD>(data.size()), &n, nullptr) && n == data.size();
  }
  void CloseInput() {
    if (in_ != nullptr) ::CloseHandle(in_);
    in_ = nullptr;
  }
  // One line of stdout, or nothing at end of output or after `limit_ms`
  // without data (a guard against a hung child, not a measurement).
  std::optional<std::string> ReadLine(int limit_ms = 15000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
    for (;;) {
      if (const size_t nl = buffer_.find('\n'); nl != std::string::npos) {
        std::string line = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return line;
      }
      // Anonymous pipes cannot be waited on: look, then nap briefly.
      DWORD available = 0;
      if (!::PeekNamedPipe(out_, nullptr, 0, nullptr, &available, nullptr)) return std::nullopt;  // closed
      if (available == 0) {
        if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        continue;
      }
      char chunk[4096];
      DWORD n = 0;
      if (!::ReadFile(out_, chunk, std::min<DWORD>(available, sizeof chunk), &n, nullptr) || n == 0) {
        return std::nullopt;
      }
      buffer_.append(chunk, n);
    }
  }
  // Waits for the child to end and returns its exit status.
  int Wait() {
    DWORD code = 0;
    ::WaitForSingleObject(process_, INFINITE);
    ::GetExitCodeProcess(process_, &code);
    ::CloseHandle(process_);
    process_ = nullptr;
    return static_cast<int>(code);
  }
  // Ends the child at once, as a power cut would: nothing of it runs after.
  void Kill() {
    if (process_ == nullptr) return;
    ::TerminateProcess(process_, 1);
    ::WaitForSingleObject(process_, INFINITE);
    ::CloseHandle(process_);
    process_ = nullptr;
  }

 private:
  HANDLE process_ = nullptr;
  HANDLE in_ = nullptr;
  HANDLE out_ = nullptr;
  std::string buffer_;
};

// True when only the file's owner may use it: a protected access list with
// one entry, for the owner.
inline bool OwnerOnlyFile(const fs::path& p) {
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR sd = nullptr;
  if (::GetNamedSecurityInfoW(p.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                              nullptr, &sd) != ERROR_SUCCESS) {
    return false;
  }
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  ::GetSecurityDescriptorControl(sd, &control, &revision);
  bool only_owner = dacl != nullptr && (control & SE_DACL_PROTECTED) && dacl->AceCount == 1;
  if (only_owner) {
    void* ace = nullptr;
    PSID owner_rights = nullptr;
    only_owner = ::GetAce(dacl, 0, &ace) && ::ConvertStringSidToSidW(L"S-1-3-4", &owner_rights) &&
                 static_cast<ACE_HEADER*>(ace)->AceType == ACCESS_ALLOWED_ACE_TYPE &&
                 ::EqualSid(&static_cast<ACCESS_ALLOWED_ACE*>(ace)->SidStart, owner_rights);
    if (owner_rights != nullptr) ::LocalFree(owner_rights);
  }
  ::LocalFree(sd);
  return only_owner;
}

// Wine keeps no access list on files, so the owner-only check cannot pass
// there for Wine's reason: under Wine it is skipped with that reason printed.
inline void ExpectOwnerOnly(const fs::path& p) {
  if (UnderWine()) {
    std::printf("[ WINE     ] owner-only check of %s skipped: Wine stores no file access lists\n",
                p.filename().string().c_str());
    return;
  }
  EXPECT_TRUE(OwnerOnlyFile(p)) << p;
}

// Which file a path names: a file replaced by a rename gets a new one.
inline std::optional<std::uint64_t> FileIdentity(const fs::path& p) {
  HANDLE h = ::CreateFileW(p.wstring().c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool ok = ::GetFileInformationByHandle(h, &info);
  ::CloseHandle(h);
  if (!ok) return std::nullopt;
  return (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
}

// Opens a file to everyone who may use its folder (Windows: the folder's
// inherited list, which a plain create already gives).
inline void MakeShared(const fs::path&) {}
#else
// The real executable as a child with piped stdin and stdout. Only the
// variables in `env` are passed (plus PATH unless given).
class Child {
 public:
  Child(const std::vector<std::string>& args, const std::map<std::string, std::string>& env) {
    int in_pipe[2], out_pipe[2];
    if (::pipe2(in_pipe, O_CLOEXEC) != 0 || ::pipe2(out_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in_pipe[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out_pipe[1], 1);
    std::vector<std::string> argv_s = args;
    std::vector<char*> argv;
    for (auto& a : argv_s) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env_s;
    std::map<std::string, std::string> all = env;
    if (!all.count("PATH")) all["PATH"] = ::getenv("PATH") ? ::getenv("PATH") : "/usr/bin:/bin";
    for (const auto& [k, v] : all) env_s.push_back(k + "=" + v);
    std::vector<char*> envp;
    for (auto& e : env_s) envp.push_back(e.data());
    envp.push_back(nullptr);
    const int rc = posix_spawn(&pid_, argv[0], &fa, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    ::close(in_pipe[0]);
    ::close(out_pipe[1]);
    in_ = in_pipe[1];
    out_ = out_pipe[0];
    if (rc != 0) throw std::runtime_error("spawn failed");
  }
  ~Child() {
    CloseInput();
    if (out_ >= 0) ::close(out_);
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool WriteLine(const std::string& line) {
    const std::string data = line + "\n";
    return ::write(in_, data.data(), data.size()) == static_cast<ssize_t>(data.size());
  }
  void CloseInput() {
    if (in_ >= 0) ::close(in_);
    in_ = -1;
  }
  // One line of stdout, or nothing at end of output or after `limit_ms`
  // without data (a guard against a hung child, not a measurement).
  std::optional<std::string> ReadLine(int limit_ms = 15000) {
    for (;;) {
      if (const size_t nl = buffer_.find('\n'); nl != std::string::npos) {
        std::string line = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        return line;
      }
      pollfd p{out_, POLLIN, 0};
      if (::poll(&p, 1, limit_ms) <= 0) return std::nullopt;
      char chunk[4096];
      const ssize_t n = ::read(out_, chunk, sizeof chunk);
      if (n <= 0) return std::nullopt;
      buffer_.append(chunk, static_cast<size_t>(n));
    }
  }
  // SIGKILL, as a power cut or a crash would end it, and reaps it.
  void Kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  // Waits for the child to end and returns its exit status (-1 if killed).
  int Wait() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  std::string buffer_;
};

inline bool OwnerOnlyFile(const fs::path& p) {
  struct stat info {};
  return ::stat(p.c_str(), &info) == 0 && (info.st_mode & 0777) == 0600;
}

inline void MakeShared(const fs::path& p) { ::chmod(p.c_str(), 0666); }

inline std::optional<std::uint64_t> FileIdentity(const fs::path& p) {
  struct stat info {};
  if (::stat(p.c_str(), &info) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(info.st_ino);
}

inline void ExpectOwnerOnly(const fs::path& p) { EXPECT_TRUE(OwnerOnlyFile(p)) << p; }
#endif

}  // namespace veldra::testing
