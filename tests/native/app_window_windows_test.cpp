// The program's plain start on Windows: Microsoft Edge in app mode on the
// host's loopback page, and the way out when Edge is missing. Edge is the
// stand-in beside the tests (msedge.exe), which records its arguments.
#ifdef _WIN32
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/settings.h"
#include "host_test_support.h"
#include "platform/app_browser.h"
#include "platform/folders.h"

namespace veldra {
namespace {

namespace fs = std::filesystem;
using testing::BesideTests;
using testing::ReadFile;
using testing::TempDir;

std::wstring Wide(const std::string& s) { return fs::path(std::u8string(s.begin(), s.end())).wstring(); }

// veldra-ondivo.exe with its standard output and error in one file, and our
// environment changed by `env` (an empty value removes the variable).
class Program {
 public:
  Program(const std::vector<std::string>& args, const std::map<std::wstring, std::wstring>& env,
          const fs::path& output) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE out = ::CreateFileW(output.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                               CREATE_ALWAYS, 0, nullptr);
    if (out == INVALID_HANDLE_VALUE) throw std::runtime_error("output file");
    std::wstring command = L"\"" + BesideTests(VELDRA_EXECUTABLE).wstring() + L"\"";
    for (const std::string& a : args) command += L" " + Wide(a);
    std::wstring block = testing::EnvironmentBlock(env);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = nullptr;
    si.hStdOutput = out;
    si.hStdError = out;
    PROCESS_INFORMATION pi{};
    const BOOL started = ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE,
                                          CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW, block.data(), nullptr, &si,
                                          &pi);
    ::CloseHandle(out);
    if (!started) throw std::runtime_error("spawn failed");
    ::CloseHandle(pi.hThread);
    process_ = pi.hProcess;
  }
  ~Program() {
    if (process_ == nullptr) return;
    ::TerminateProcess(process_, 1);
    ::WaitForSingleObject(process_, INFINITE);
    ::CloseHandle(process_);
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  bool Running() const { return process_ != nullptr && ::WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; }
  // Its exit code once it ended; nothing when it still runs after a minute
  // (a guard against a hung program, not a measurement).
  std::optional<int> Wait() {
    DWORD code = 0;
    if (::WaitForSingleObject(process_, 60000) != WAIT_OBJECT_0) return std::nullopt;
    ::GetExitCodeProcess(process_, &code);
    ::CloseHandle(process_);
    process_ = nullptr;
    return static_cast<int>(code);
  }

 private:
  HANDLE process_ = nullptr;
};

// Until `text` is in the file or the program ended (a guard against a hung
// program, not a measurement).
bool WaitForText(const Program& program, const fs::path& file, const std::string& text) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < limit) {
    const bool running = program.Running();
    if (ReadFile(file).find(text) != std::string::npos) return true;
    if (!running) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1) {
    out.push_back(text.substr(start, nl - start));
  }
  return out;
}

std::optional<std::string> Switch(const std::vector<std::string>& args, const std::string& name) {
  for (const std::string& a : args) {
    if (a.rfind(name + "=", 0) == 0) return a.substr(name.size() + 1);
  }
  return std::nullopt;
}

// A plain start with the stand-in as Edge, named by `edge` (the variable
// or nothing); the arguments the stand-in received.
std::vector<std::string> ArgumentsOfAPlainStart(const std::wstring& edge) {
  TempDir dir("veldra-appwin-");
  const fs::path record = dir.path() / "arguments.txt";
  const fs::path output = dir.path() / "sortie.txt";
  Program program({}, {{L"VELDRA_APP_BROWSER", edge},
                       {L"VELDRA_FAKE_BROWSER_ARGS", record.wstring()},
                       {L"VELDRA_FAKE_BROWSER_EXIT", L"0"},
                       {L"VELDRA_NO_MESSAGE_BOX", L"1"}},
                  output);
  // The stand-in ends at once, as a user closing the window would: the
  // host ends with it.
  const std::optional<int> code = program.Wait();
  EXPECT_EQ(code, 0) << ReadFile(output);
  std::vector<std::string> args = Lines(ReadFile(record));
  EXPECT_FALSE(args.empty()) << "Edge was not started\n" << ReadFile(output);
  return args;
}

TEST(AppWindowOnWindows, APlainStartOpensEdgeInAppModeAndEndsWithIt) {
  const std::vector<std::string> args = ArgumentsOfAPlainStart(BesideTests("msedge.exe").wstring());
  if (::testing::Test::HasFailure()) return;

  const auto app = Switch(args, "--app");
  ASSERT_TRUE(app.has_value());
  EXPECT_EQ(app->rfind("http://ondivo.localhost/", 0), 0u) << *app;

  const auto profile = Switch(args, "--user-data-dir");
  ASSERT_TRUE(profile.has_value());
  const fs::path data = platform::AppDataDir().lexically_normal();
  const fs::path profile_path = Wide(*profile);
  EXPECT_EQ(profile_path.lexically_normal().wstring().rfind(data.wstring(), 0), 0u) << *profile;

  // The page's fixed name goes to our loopback server, whatever its port.
  const auto rules = Switch(args, "--host-resolver-rules");
  ASSERT_TRUE(rules.has_value());
  EXPECT_NE(rules->find("ondivo.localhost 127.0.0.1:"), std::string::npos) << *rules;

  EXPECT_EQ(Switch(args, "--window-size"),
            std::to_string(settings::kWindowWidth) + "," + std::to_string(settings::kWindowHeight));
}

// Killed (a crash, the task manager), the host takes Edge with it: a window
// left behind would keep the profile, and the next start's window would
// open in it on the old port.
TEST(AppWindowOnWindows, EdgeEndsWhenTheHostIsKilled) {
  TempDir dir("veldra-appwin-");
  const fs::path pid_file = dir.path() / "pid.txt";
  const fs::path output = dir.path() / "sortie.txt";
  HANDLE edge = nullptr;
  {
    Program program({}, {{L"VELDRA_APP_BROWSER", BesideTests("msedge.exe").wstring()},
                         {L"VELDRA_FAKE_BROWSER_PID", pid_file.wstring()},
                         {L"VELDRA_FAKE_BROWSER_STAY", L"1"},
                         {L"VELDRA_NO_MESSAGE_BOX", L"1"}},
                    output);
    // Until Edge has said who it is (a guard against a hung start, not a measurement).
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (ReadFile(pid_file).empty() && program.Running() && std::chrono::steady_clock::now() < limit) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const std::string pid = ReadFile(pid_file);
    ASSERT_FALSE(pid.empty()) << "Edge was not started\n" << ReadFile(output);
    edge = ::OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, static_cast<DWORD>(std::stoul(pid)));
    ASSERT_NE(edge, nullptr);
    ASSERT_TRUE(program.Running()) << ReadFile(output);
  }  // the host is terminated here, as a crash would end it
  const DWORD ended = ::WaitForSingleObject(edge, 60000);
  if (ended != WAIT_OBJECT_0) ::TerminateProcess(edge, 1);
  ::CloseHandle(edge);
  EXPECT_EQ(ended, static_cast<DWORD>(WAIT_OBJECT_0)) << "Edge outlived the host";
}

// Under Wine the prefix is the test's own: Edge where its installer puts it
// is the one a plain start finds.
TEST(AppWindowOnWindows, APlainStartFindsEdgeWhereItsInstallerPutsIt) {
  if (!testing::UnderWine()) GTEST_SKIP() << "only in the throw-away Wine prefix of the tests";
  const auto x86 = testing::SystemEnvironment::Get(L"ProgramFiles(x86)");
  ASSERT_TRUE(x86.has_value());
  const fs::path installed = fs::path(*x86) / "Microsoft" / "Edge" / "Application" / "msedge.exe";
  fs::create_directories(installed.parent_path());
  fs::copy_file(BesideTests("msedge.exe"), installed, fs::copy_options::overwrite_existing);
  const std::vector<std::string> args = ArgumentsOfAPlainStart(L"");
  std::error_code ec;
  fs::remove_all(fs::path(*x86) / "Microsoft", ec);
  const auto app = Switch(args, "--app");
  ASSERT_TRUE(app.has_value());
  EXPECT_EQ(app->rfind("http://ondivo.localhost/", 0), 0u) << *app;
}

TEST(AppWindowOnWindows, WithoutEdgeTheUserIsToldThenTheDefaultBrowserServes) {
  TempDir dir("veldra-appwin-");
  const fs::path output = dir.path() / "sortie.txt";
  // No Edge in the folders Windows names; the registry is the machine's.
  const std::map<std::wstring, std::wstring> env = {{L"VELDRA_APP_BROWSER", L""},
                                                    {L"ProgramFiles(x86)", (dir.path() / "pf86").wstring()},
                                                    {L"ProgramFiles", (dir.path() / "pf").wstring()},
                                                    {L"LOCALAPPDATA", (dir.path() / "local").wstring()},
                                                    {L"VELDRA_NO_MESSAGE_BOX", L"1"},
                                                    // No real browser opened from the tests.
                                                    {L"BROWSER", L"true"}};
  {
    testing::SystemEnvironment here;
    for (const auto& [name, value] : env) here.Set(name, value.empty() ? std::nullopt : std::optional(value));
    if (platform::FindAppBrowser()) GTEST_SKIP() << "this machine registers an Edge";
  }
  Program program({}, env, output);
  ASSERT_TRUE(WaitForText(program, output, "servi sur")) << ReadFile(output);
  const std::string text = ReadFile(output);
  EXPECT_NE(text.find("Microsoft Edge, introuvable"), std::string::npos) << text;
}

TEST(AppWindowOnWindows, WithoutEdgeTheSelfTestChecksTheHostWithoutAWindow) {
  TempDir dir("veldra-appwin-");
  const fs::path output = dir.path() / "sortie.txt";
  Program program({"--self-test"},
                  {{L"VELDRA_APP_BROWSER", L""},
                   {L"ProgramFiles(x86)", (dir.path() / "pf86").wstring()},
                   {L"ProgramFiles", (dir.path() / "pf").wstring()},
                   {L"LOCALAPPDATA", (dir.path() / "local").wstring()}},
                  output);
  ASSERT_EQ(program.Wait(), 0) << ReadFile(output);
  const std::vector<std::string> lines = Lines(ReadFile(output));
  ASSERT_FALSE(lines.empty());
  std::string last = lines.back();
  if (!last.empty() && last.back() == '\r') last.pop_back();
  EXPECT_EQ(last, "auto-test réussi");
}

}  // namespace
}  // namespace veldra
#endif
