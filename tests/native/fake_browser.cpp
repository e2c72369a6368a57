// A stand-in for Microsoft Edge in the Windows tests, built as msedge.exe.
// It writes the arguments it was given, read from its command line by the
// system's parser as Chromium reads them, one per line in UTF-8, to the
// file named by VELDRA_FAKE_BROWSER_ARGS; then stays until it is ended when
// VELDRA_FAKE_BROWSER_STAY=1, or exits with the code in
// VELDRA_FAKE_BROWSER_EXIT (0 without it). Its process id goes to the file
// named by VELDRA_FAKE_BROWSER_PID, if any.
#include <windows.h>
#include <shellapi.h>

#include <cstdlib>
#include <string>

namespace {

std::wstring Variable(const wchar_t* name) {
  wchar_t value[32768];
  const DWORD n = ::GetEnvironmentVariableW(name, value, 32768);
  return n > 0 && n < 32768 ? std::wstring(value, n) : std::wstring();
}

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                      nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

// Written under another name, then renamed: a reader never sees half.
bool WriteWhole(const std::wstring& path, const std::string& text) {
  const std::wstring partial = path + L".partiel";
  const HANDLE file = ::CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok =
      ::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) && written == text.size();
  ::CloseHandle(file);
  return ok && ::MoveFileExW(partial.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

}  // namespace

int main() {
  const std::wstring record = Variable(L"VELDRA_FAKE_BROWSER_ARGS");
  if (!record.empty()) {
    int count = 0;
    LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::string lines;
    for (int i = 1; argv != nullptr && i < count; ++i) lines += Utf8(argv[i]) + "\n";
    ::LocalFree(argv);
    if (!WriteWhole(record, lines)) return 91;
  }
  const std::wstring pid_file = Variable(L"VELDRA_FAKE_BROWSER_PID");
  if (!pid_file.empty()) {
    if (!WriteWhole(pid_file, std::to_string(::GetCurrentProcessId()))) return 92;
  }
  if (Variable(L"VELDRA_FAKE_BROWSER_STAY") == L"1") ::Sleep(INFINITE);
  return std::wcstol(Variable(L"VELDRA_FAKE_BROWSER_EXIT").c_str(), nullptr, 10);
}
