// Windows: Microsoft Edge as the app window's browser, started with
// CreateProcessW (no shell), and a message box for what the user must see.
#include <windows.h>

#include <cstdio>

#include "platform/app_browser.h"
#include "platform/errors.h"
#include "platform/utf16_win.h"
#include "platform/windows_command_line.h"

namespace veldra::platform {
namespace fs = std::filesystem;

namespace {

std::optional<std::wstring> Variable(const wchar_t* name) {
  const DWORD n = ::GetEnvironmentVariableW(name, nullptr, 0);
  if (n == 0) return std::nullopt;
  std::wstring value(n, L'\0');
  const DWORD written = ::GetEnvironmentVariableW(name, value.data(), n);
  if (written == 0 || written >= n) return std::nullopt;
  value.resize(written);
  if (value.empty()) return std::nullopt;
  return value;
}

bool IsFile(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring Expanded(const std::wstring& text) {
  const DWORD n = ::ExpandEnvironmentStringsW(text.c_str(), nullptr, 0);
  if (n == 0) return text;
  std::wstring out(n, L'\0');
  const DWORD written = ::ExpandEnvironmentStringsW(text.c_str(), out.data(), n);
  if (written == 0 || written > n) return text;
  out.resize(written - 1);
  return out;
}

// The default value of the App Paths entry for msedge.exe: the path the
// shell itself uses for "msedge" in the Run box.
std::optional<std::wstring> AppPathsEntry(HKEY root, REGSAM view) {
  HKEY key = nullptr;
  if (::RegOpenKeyExW(root, L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\msedge.exe", 0,
                      KEY_QUERY_VALUE | view, &key) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  std::optional<std::wstring> out;
  DWORD type = 0, bytes = 0;
  if (::RegQueryValueExW(key, nullptr, nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS &&
      (type == REG_SZ || type == REG_EXPAND_SZ) && bytes >= sizeof(wchar_t)) {
    // One more character: a stored string need not end with its null.
    std::wstring value(bytes / sizeof(wchar_t) + 1, L'\0');
    DWORD got = static_cast<DWORD>(value.size() * sizeof(wchar_t));
    if (::RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &got) ==
        ERROR_SUCCESS) {
      value.resize(got / sizeof(wchar_t));
      while (!value.empty() && value.back() == L'\0') value.pop_back();
      // Some installers store the path in quotes.
      if (value.size() >= 2 && value.front() == L'"' && value.back() == L'"') value = value.substr(1, value.size() - 2);
      if (type == REG_EXPAND_SZ) value = Expanded(value);
      if (!value.empty()) out = value;
    }
  }
  ::RegCloseKey(key);
  return out;
}

}  // namespace

std::optional<fs::path> FindAppBrowser() {
  std::vector<std::wstring> candidates;
  if (auto chosen = Variable(L"VELDRA_APP_BROWSER")) candidates.push_back(*chosen);
  const struct {
    HKEY root;
    REGSAM view;
  } entries[] = {{HKEY_CURRENT_USER, 0}, {HKEY_LOCAL_MACHINE, 0}, {HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY}};
  for (const auto& e : entries) {
    if (auto path = AppPathsEntry(e.root, e.view)) candidates.push_back(*path);
  }
  // The folders Windows names in the environment, which is also where a
  // test can point them.
  for (const wchar_t* folder : {L"ProgramFiles(x86)", L"ProgramFiles", L"LOCALAPPDATA"}) {
    if (auto base = Variable(folder)) candidates.push_back(*base + L"\\Microsoft\\Edge\\Application\\msedge.exe");
  }
  for (const std::wstring& c : candidates) {
    if (IsFile(c)) return fs::path(c);
  }
  return std::nullopt;
}

namespace {

// The children end with this process, even when it is killed: a browser
// left behind would keep the profile, and the next host's window would open
// in it with the old port. The system closes the job's one handle when this
// process ends, which ends the processes in the job. The browser's own
// children leave the job silently: they are its business (its sandbox puts
// them in jobs of its own) and end with it.
HANDLE ChildrenJob() {
  static const HANDLE job = [] {
    HANDLE j = ::CreateJobObjectW(nullptr, nullptr);
    if (j == nullptr) return HANDLE{nullptr};
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_SILENT_BREAKAWAY_OK;
    if (!::SetInformationJobObject(j, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
      ::CloseHandle(j);
      return HANDLE{nullptr};
    }
    return j;
  }();
  return job;
}

}  // namespace

std::optional<ChildProcess> StartChild(const fs::path& program, const std::vector<std::string>& arguments,
                                       std::string& error) {
  const std::wstring application = program.wstring();
  std::wstring line = Utf16FromUtf8(WindowsCommandLine(Utf8FromUtf16(application), arguments));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  // The program named outright (no search along PATH); no handle of ours
  // is inherited.
  // Suspended until it is in the job, so that nothing it starts escapes.
  if (!::CreateProcessW(application.c_str(), line.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED,
                        nullptr, nullptr, &startup, &info)) {
    error = SystemErrorText(static_cast<int>(::GetLastError()));
    return std::nullopt;
  }
  // Without the job (a system that refuses it) the child still runs; it
  // only loses the tie to our life.
  if (const HANDLE job = ChildrenJob()) ::AssignProcessToJobObject(job, info.hProcess);
  ::ResumeThread(info.hThread);
  ::CloseHandle(info.hThread);
  ChildProcess child;
  child.id = info.dwProcessId;
  child.handle = reinterpret_cast<std::uintptr_t>(info.hProcess);
  return child;
}

int AwaitChild(const ChildProcess& child) {
  if (child.handle == 0) return -1;
  const HANDLE process = reinterpret_cast<HANDLE>(child.handle);
  DWORD code = 0;
  const bool ended = ::WaitForSingleObject(process, INFINITE) == WAIT_OBJECT_0 && ::GetExitCodeProcess(process, &code);
  return ended ? static_cast<int>(code) : -1;
}

void ReleaseChild(ChildProcess& child) {
  if (child.handle != 0) ::CloseHandle(reinterpret_cast<HANDLE>(child.handle));
  child.handle = 0;
}

int WaitChild(ChildProcess& child) {
  const int code = AwaitChild(child);
  ReleaseChild(child);
  return code;
}

void StopChild(const ChildProcess& child) {
  // Exit code 0xFFFFFFFF: WaitChild then says -1, as for a killed child
  // elsewhere.
  if (child.handle != 0) ::TerminateProcess(reinterpret_cast<HANDLE>(child.handle), static_cast<UINT>(-1));
}

void ShowErrorMessage(const std::string& title, const std::string& text) {
  // Started from a console the text shows there too; under tests
  // (VELDRA_NO_MESSAGE_BOX=1) only there, so that nothing waits for a click.
  std::fprintf(stderr, "%s : %s\n", title.c_str(), text.c_str());
  std::fflush(stderr);
  if (Variable(L"VELDRA_NO_MESSAGE_BOX") == std::wstring(L"1")) return;
  ::MessageBoxW(nullptr, Utf16FromUtf8(text).c_str(), Utf16FromUtf8(title).c_str(),
                MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

}  // namespace veldra::platform
