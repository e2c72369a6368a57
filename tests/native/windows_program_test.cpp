// What Windows shows of the program: its version and icon in Explorer, no
// console window of its own, yet its messages in the console it was
// started from.
#ifdef _WIN32
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "host_test_support.h"
#include "host/version.h"

namespace veldra {
namespace {

namespace fs = std::filesystem;

std::wstring Wide(const std::string& s) { return fs::path(s).wstring(); }

TEST(WindowsProgram, CarriesTheProductVersionAndIcon) {
  const fs::path exe = testing::BesideTests(VELDRA_EXECUTABLE);
  DWORD ignored = 0;
  const DWORD size = ::GetFileVersionInfoSizeW(exe.c_str(), &ignored);
  ASSERT_GT(size, 0u) << "no version resource in " << exe;
  std::vector<char> info(size);
  ASSERT_TRUE(::GetFileVersionInfoW(exe.c_str(), 0, size, info.data()));

  const struct {
    const wchar_t* key;
    std::string expected;
  } strings[] = {
      {L"CompanyName", "VELDRA"},          {L"ProductName", "VELDRA Ondivo"},
      {L"FileDescription", "VELDRA Ondivo"}, {L"FileVersion", VELDRA_VERSION},
      {L"ProductVersion", VELDRA_VERSION}, {L"OriginalFilename", "veldra-ondivo.exe"},
  };
  for (const auto& s : strings) {
    void* value = nullptr;
    UINT chars = 0;
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040C04B0\\") + s.key;
    ASSERT_TRUE(::VerQueryValueW(info.data(), path.c_str(), &value, &chars)) << fs::path(s.key).string();
    EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(value)), Wide(s.expected)) << fs::path(s.key).string();
  }

  // The numeric version Windows compares on upgrades: 1.0.1 is 1,0,1,0.
  void* fixed_raw = nullptr;
  UINT fixed_size = 0;
  ASSERT_TRUE(::VerQueryValueW(info.data(), L"\\", &fixed_raw, &fixed_size));
  const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(fixed_raw);
  unsigned major = 0, minor = 0, patch = 0;
  ASSERT_EQ(std::sscanf(VELDRA_VERSION, "%u.%u.%u", &major, &minor, &patch), 3);
  EXPECT_EQ(fixed->dwFileVersionMS, (major << 16) | minor);
  EXPECT_EQ(fixed->dwFileVersionLS, patch << 16);

  HMODULE image = ::LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(image, nullptr);
  EXPECT_NE(::FindResourceW(image, MAKEINTRESOURCEW(1), RT_GROUP_ICON), nullptr) << "no application icon";
  ::FreeLibrary(image);
}

TEST(WindowsProgram, IsAWindowedProgram) {
  // A console program would open a black window when started from its
  // shortcut; the subsystem field of the PE header decides.
  std::ifstream in(testing::BesideTests(VELDRA_EXECUTABLE), std::ios::binary);
  IMAGE_DOS_HEADER dos{};
  ASSERT_TRUE(in.read(reinterpret_cast<char*>(&dos), sizeof dos));
  IMAGE_NT_HEADERS64 nt{};
  ASSERT_TRUE(in.seekg(dos.e_lfanew).read(reinterpret_cast<char*>(&nt), sizeof nt));
  ASSERT_EQ(nt.Signature, IMAGE_NT_SIGNATURE);
  EXPECT_EQ(nt.OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);
}

// Restores this process's standard handles after a test borrowed a console.
class OwnConsole {
 public:
  OwnConsole() {
    ::FreeConsole();
    if (!::AllocConsole()) return;
    screen_ = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  }
  ~OwnConsole() {
    if (screen_ != INVALID_HANDLE_VALUE) ::CloseHandle(screen_);
    ::FreeConsole();
    for (int i = 0; i < 3; ++i) ::SetStdHandle(kWhich[i], saved_[i]);
  }
  OwnConsole(const OwnConsole&) = delete;
  OwnConsole& operator=(const OwnConsole&) = delete;

  // Everything on the console's screen, or nothing when there is no screen.
  std::optional<std::wstring> Text() const {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (screen_ == INVALID_HANDLE_VALUE || !::GetConsoleScreenBufferInfo(screen_, &info)) return std::nullopt;
    std::wstring text(static_cast<std::size_t>(info.dwSize.X) * info.dwSize.Y, L' ');
    DWORD read = 0;
    if (!::ReadConsoleOutputCharacterW(screen_, text.data(), static_cast<DWORD>(text.size()), {0, 0}, &read)) {
      return std::nullopt;
    }
    text.resize(read);
    return text;
  }

 private:
  static constexpr DWORD kWhich[3] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  HANDLE saved_[3] = {::GetStdHandle(kWhich[0]), ::GetStdHandle(kWhich[1]), ::GetStdHandle(kWhich[2])};
  HANDLE screen_ = INVALID_HANDLE_VALUE;
};

// Started from a console window without redirection (no handles handed
// over), the program borrows that console: its error shows there.
TEST(WindowsProgram, WritesToTheConsoleItWasStartedFrom) {
  OwnConsole console;
  if (!console.Text()) GTEST_SKIP() << "no console screen to read back here (Wine without a display gives none)";
  std::wstring command = L"\"" + testing::BesideTests(VELDRA_EXECUTABLE).wstring() + L"\" --port x";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  ::WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD code = 0;
  ::GetExitCodeProcess(pi.hProcess, &code);
  ::CloseHandle(pi.hThread);
  ::CloseHandle(pi.hProcess);
  EXPECT_EQ(code, 2u);
  const std::wstring screen = console.Text().value_or(L"");
  EXPECT_NE(screen.find(L"port invalide : x"), std::wstring::npos) << fs::path(screen).string();
}

}  // namespace
}  // namespace veldra
#endif
