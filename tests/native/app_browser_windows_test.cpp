// The app window's browser on Windows: where Edge is found (the variable,
// the registry's App Paths, the install folders), and a child started with
// an argument vector that arrives exactly, checked with a stand-in for Edge
// (msedge.exe beside the tests) that records what it receives.
#ifdef _WIN32
#include <io.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host_test_support.h"
#include "platform/app_browser.h"
#include "platform/errors.h"
#include "platform/random.h"

namespace veldra::platform {
namespace {

namespace fs = std::filesystem;
using veldra::testing::BesideTests;
using veldra::testing::SystemEnvironment;
using veldra::testing::ReadFile;
using veldra::testing::TempDir;

constexpr wchar_t kAppPaths[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\msedge.exe";
const fs::path kEdgeInFolder = fs::path("Microsoft") / "Edge" / "Application" / "msedge.exe";

fs::path StandIn() { return BesideTests("msedge.exe"); }

fs::path U8(const std::string& s) { return fs::path(std::u8string(s.begin(), s.end())); }

void Place(const fs::path& where) {
  fs::create_directories(where.parent_path());
  fs::copy_file(StandIn(), where, fs::copy_options::overwrite_existing);
}

// A machine of our own: the per-user and machine registry roots redirected
// to empty scratch keys (RegOverridePredefKey, meant for such tests), and
// the install folders Windows names in the environment pointed to empty
// temporary folders. What is found then comes only from the test.
class FindAppBrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::wstring scratch = L"Software\\VELDRA-tests\\" + fs::path(SecureRandomHex(6).value_or("x")).wstring();
    scratch_name_ = scratch;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, (scratch + L"\\user").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                nullptr, &user_, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, (scratch + L"\\machine").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                nullptr, &machine_, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(::RegOverridePredefKey(HKEY_CURRENT_USER, user_), ERROR_SUCCESS);
    ASSERT_EQ(::RegOverridePredefKey(HKEY_LOCAL_MACHINE, machine_), ERROR_SUCCESS);
    overridden_ = true;
    // What is written through the redirected root lands in the scratch key.
    HKEY probe = nullptr;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, L"sonde", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &probe, nullptr),
              ERROR_SUCCESS);
    ::RegCloseKey(probe);
    ASSERT_EQ(::RegOpenKeyExW(user_, L"sonde", 0, KEY_READ, &probe), ERROR_SUCCESS)
        << "the redirection is not in force";
    ::RegCloseKey(probe);
    env_.Set(L"VELDRA_APP_BROWSER", std::nullopt);
    env_.Set(L"ProgramFiles(x86)", (dir_.path() / "pf86").wstring());
    env_.Set(L"ProgramFiles", (dir_.path() / "pf").wstring());
    env_.Set(L"LOCALAPPDATA", (dir_.path() / "local").wstring());
  }
  void TearDown() override {
    if (overridden_) {
      ::RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
      ::RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
    }
    if (user_ != nullptr) ::RegCloseKey(user_);
    if (machine_ != nullptr) ::RegCloseKey(machine_);
    if (!scratch_name_.empty()) {
      ::RegDeleteTreeW(HKEY_CURRENT_USER, scratch_name_.c_str());
      ::RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\VELDRA-tests");  // only once empty
    }
  }

  // The App Paths entry under `root` (HKEY_CURRENT_USER or
  // HKEY_LOCAL_MACHINE as the program sees them), its default value
  // written as RegSetValueExW writes it.
  void RegisterAppPath(HKEY root, const std::wstring& value, DWORD type = REG_SZ) {
    HKEY key = nullptr;
    ASSERT_EQ(::RegCreateKeyExW(root, kAppPaths, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_SUCCESS);
    ASSERT_EQ(::RegSetValueExW(key, nullptr, 0, type, reinterpret_cast<const BYTE*>(value.c_str()),
                               static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
    ::RegCloseKey(key);
  }

  TempDir dir_{"veldra-edge-"};
  SystemEnvironment env_;
  std::wstring scratch_name_;
  HKEY user_ = nullptr;
  HKEY machine_ = nullptr;
  bool overridden_ = false;
};

TEST_F(FindAppBrowserTest, FindsNothingWhenNoEdgeIsInstalled) {
  // A folder that merely has the name is not a program.
  fs::create_directories(dir_.path() / "pf86" / kEdgeInFolder);
  EXPECT_EQ(FindAppBrowser(), std::nullopt);
}

TEST_F(FindAppBrowserTest, FindsEdgeInItsInstallFoldersInOrder) {
  const fs::path local = dir_.path() / "local" / kEdgeInFolder;
  const fs::path pf = dir_.path() / "pf" / kEdgeInFolder;
  const fs::path pf86 = dir_.path() / "pf86" / kEdgeInFolder;
  Place(local);
  EXPECT_EQ(FindAppBrowser(), local);
  Place(pf);
  EXPECT_EQ(FindAppBrowser(), pf);
  Place(pf86);
  EXPECT_EQ(FindAppBrowser(), pf86);
}

TEST_F(FindAppBrowserTest, TheAppPathsEntryWinsOverTheFoldersPerUserFirst) {
  Place(dir_.path() / "pf86" / kEdgeInFolder);
  const fs::path machine = U8("Edge machine/msedge.exe"), user = U8("Edge de Bénédicte/msedge.exe");
  for (const fs::path& p : {machine, user}) Place(dir_.path() / p);

  // In quotes, as some installers write it.
  RegisterAppPath(HKEY_LOCAL_MACHINE, L"\"" + (dir_.path() / machine).wstring() + L"\"");
  EXPECT_EQ(FindAppBrowser(), dir_.path() / machine);

  // Through a variable, expanded.
  env_.Set(L"VELDRA_TEST_EDGE_HOME", dir_.path().wstring());
  RegisterAppPath(HKEY_CURRENT_USER, L"%VELDRA_TEST_EDGE_HOME%\\" + user.wstring(), REG_EXPAND_SZ);
  EXPECT_EQ(FindAppBrowser(), dir_.path() / user);
}

TEST_F(FindAppBrowserTest, AnEntryNamingAMissingProgramIsPassedOver) {
  const fs::path pf86 = dir_.path() / "pf86" / kEdgeInFolder;
  Place(pf86);
  RegisterAppPath(HKEY_CURRENT_USER, (dir_.path() / "desinstalle" / "msedge.exe").wstring());
  env_.Set(L"VELDRA_APP_BROWSER", (dir_.path() / "absent.exe").wstring());
  EXPECT_EQ(FindAppBrowser(), pf86);
}

TEST_F(FindAppBrowserTest, TheVariableWinsOverEverything) {
  Place(dir_.path() / "pf86" / kEdgeInFolder);
  const fs::path user = dir_.path() / "user" / "msedge.exe", chosen = dir_.path() / U8("choisi é") / "navigateur.exe";
  Place(user);
  Place(chosen);
  RegisterAppPath(HKEY_CURRENT_USER, user.wstring());
  env_.Set(L"VELDRA_APP_BROWSER", chosen.wstring());
  EXPECT_EQ(FindAppBrowser(), chosen);
}

// Under Wine the prefix is the test's own: Edge placed where its installer
// puts it is found through the variables Wine itself sets. (The machine's
// 32-bit registry view cannot be told apart here: Wine links App Paths in
// both views.)
TEST(FindAppBrowser, FindsEdgeInThisPrefixWhereItsInstallerPutsIt) {
  if (!veldra::testing::UnderWine()) GTEST_SKIP() << "only in the throw-away Wine prefix of the tests";
  SystemEnvironment env;
  env.Set(L"VELDRA_APP_BROWSER", std::nullopt);
  const auto x86 = SystemEnvironment::Get(L"ProgramFiles(x86)");
  ASSERT_TRUE(x86.has_value());
  EXPECT_EQ(*x86, L"C:\\Program Files (x86)");
  ASSERT_EQ(FindAppBrowser(), std::nullopt) << "this prefix has an Edge already";
  const fs::path installed = fs::path(*x86) / kEdgeInFolder;
  Place(installed);
  EXPECT_EQ(FindAppBrowser(), installed);
  std::error_code ec;
  fs::remove_all(fs::path(*x86) / "Microsoft", ec);
}

// The stand-in's record of its arguments, one per line.
std::vector<std::string> RecordedArguments(const fs::path& record) {
  std::vector<std::string> out;
  const std::string text = ReadFile(record);
  std::size_t start = 0;
  for (std::size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1) {
    out.push_back(text.substr(start, nl - start));
  }
  EXPECT_EQ(start, text.size()) << "the record ends without a line break";
  return out;
}

TEST(StartChild, ArgumentsArriveExactlyAndTheExitCodeComesBack) {
  TempDir dir("veldra-child-");
  // A program path with spaces and accents, as under "C:\Users\Bénédicte".
  const fs::path program = dir.path() / U8("Dossier de Bénédicte") / "msedge.exe";
  Place(program);
  const fs::path record = dir.path() / U8("reçu.txt");
  SystemEnvironment env;
  env.Set(L"VELDRA_FAKE_BROWSER_ARGS", record.wstring());
  env.Set(L"VELDRA_FAKE_BROWSER_EXIT", L"42");
  const std::vector<std::string> arguments = {
      "--app=http://ondivo.localhost:8123/index.html?jeton=a&b=%20",
      "--user-data-dir=C:\\Users\\Bénédicte\\AppData\\Local\\VELDRA\\profil navigateur\\",
      "",
      "deux mots",
      "guillemets \"dedans\"",
      "\"",
      "C:\\dossier\\",
      "a\\\\\"b",
      "\\\\serveur\\partage",
      "tabulation\tici",
      "étang à truites — bassin n°3",
  };
  std::string error;
  auto child = StartChild(program, arguments, error);
  ASSERT_TRUE(child.has_value()) << error;
  EXPECT_NE(child->id, 0u);
  EXPECT_EQ(WaitChild(*child), 42);
  EXPECT_EQ(child->handle, 0u) << "released once waited for";
  EXPECT_EQ(RecordedArguments(record), arguments);
}

TEST(StartChild, AStoppedChildEnds) {
  SystemEnvironment env;
  env.Set(L"VELDRA_FAKE_BROWSER_ARGS", std::nullopt);
  env.Set(L"VELDRA_FAKE_BROWSER_STAY", L"1");
  std::string error;
  auto child = StartChild(StandIn(), {}, error);
  ASSERT_TRUE(child.has_value()) << error;
  StopChild(*child);
  EXPECT_EQ(WaitChild(*child), -1);
}

TEST(StartChild, AMissingProgramGivesTheSystemsText) {
  TempDir dir("veldra-child-");
  std::string error;
  const auto child = StartChild(dir.path() / "msedge.exe", {"--app=http://ondivo.localhost/"}, error);
  EXPECT_FALSE(child.has_value());
  EXPECT_EQ(error, SystemErrorText(ERROR_FILE_NOT_FOUND));
}

// Under tests no box waits for a click: the message goes to standard
// error, in UTF-8 as given.
TEST(ShowErrorMessage, GoesToStandardErrorUnderTests) {
  TempDir dir("veldra-message-");
  const fs::path captured = dir.path() / "stderr.txt";
  SystemEnvironment env;
  env.Set(L"VELDRA_NO_MESSAGE_BOX", L"1");
  std::fflush(stderr);
  const int saved = ::_dup(2);
  ASSERT_GE(saved, 0);
  FILE* file = ::_wfopen(captured.c_str(), L"wb");
  ASSERT_NE(file, nullptr);
  ::_dup2(::_fileno(file), 2);
  ShowErrorMessage("VELDRA Ondivo", "Microsoft Edge est introuvable sur cet ordinateur : installez-le.");
  std::fflush(stderr);
  ::_dup2(saved, 2);
  ::_close(saved);
  std::fclose(file);
  EXPECT_EQ(ReadFile(captured), "VELDRA Ondivo : Microsoft Edge est introuvable sur cet ordinateur : installez-le.\n");
}

}  // namespace
}  // namespace veldra::platform
#endif
