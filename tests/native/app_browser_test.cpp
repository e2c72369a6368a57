// The app window's browser as the POSIX side finds, starts, waits for and
// stops it (the Windows side has its own tests).
#include <gtest/gtest.h>

#ifndef _WIN32
#include "host_test_support.h"
#include "platform/app_browser.h"

namespace veldra {
namespace {

namespace fs = std::filesystem;
using testing::EnvOverride;
using testing::TempDir;

// Uses owner-only permissions: all bits for a program that may run, read and write alone for one
// that must not.
void WriteProgram(const fs::path& p, const std::string& script, bool executable) {
  testing::WriteFile(p, script);
  fs::permissions(p, executable ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write);
}

// Each case sets PATH and VELDRA_APP_BROWSER through EnvOverride before looking the browser up.
TEST(AppBrowser, FoundByItsVariableOrOnPath) {
  TempDir dir("veldra-browser-");
  const fs::path bin = dir.path() / "bin";
  fs::create_directories(bin);
  const fs::path chromium = bin / "chromium";
  const fs::path other = bin / "chromium-browser";
  const fs::path not_executable = dir.path() / "pas-executable";
  WriteProgram(other, "#!/bin/sh\n", true);
  WriteProgram(not_executable, "#!/bin/sh\n", false);
  EnvOverride env;
  struct Case {
    const char* name;
    std::optional<std::string> chosen;
    std::string path;
    std::optional<fs::path> expected;
  };
  // chromium itself is not created yet, so any PATH lookup in these cases can find only
  // chromium-browser.
  const std::vector<Case> cases = {
      {"chromium-browser when chromium is absent", std::nullopt, bin.string(), other},
      {"nothing on an empty PATH", std::nullopt, (dir.path() / "vide").string(), std::nullopt},
      {"the variable wins", other.string(), "/nonexistent", other},
      {"a named browser that is missing is missing", (dir.path() / "absent").string(), bin.string(), std::nullopt},
      {"a named file that cannot run is missing", not_executable.string(), bin.string(), std::nullopt},
      {"a folder is no browser", bin.string(), "/nonexistent", std::nullopt},
  };
  for (const auto& c : cases) {
    env.Set("VELDRA_APP_BROWSER", c.chosen);
    env.Set("PATH", c.path);
    EXPECT_EQ(platform::FindAppBrowser(), c.expected) << c.name;
  }
  WriteProgram(chromium, "#!/bin/sh\n", true);
  env.Set("VELDRA_APP_BROWSER", std::nullopt);
  // The empty PATH element and the missing folder come first and are passed over; in bin, chromium
  // now comes before chromium-browser.
  env.Set("PATH", "/nonexistent::" + bin.string());
  EXPECT_EQ(platform::FindAppBrowser(), chromium) << "chromium before chromium-browser";
}

TEST(AppBrowser, StartedWithItsArgumentsWaitedForAndStopped) {
  TempDir dir("veldra-browser-");
  const fs::path out = dir.path() / "arguments";
  const fs::path program = dir.path() / "navigateur";
  // Writes its arguments, one per line, and exits with the code named by the last.
  WriteProgram(program, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + out.string() +
                            "'\neval \"exit \\${$#}\"\n", true);
  std::string error;
  // The arguments hold spaces, an apostrophe and a double quote, to show they arrive unsplit. The
  // last one, 7, becomes the script's exit code.
  auto child = platform::StartChild(program, {"--app=http://ondivo.localhost/x y", "a'b\"c", "7"}, error);
  ASSERT_TRUE(child) << error;
  EXPECT_NE(child->id, 0u);
  EXPECT_EQ(platform::WaitChild(*child), 7);
  EXPECT_EQ(testing::ReadFile(out), "--app=http://ondivo.localhost/x y\na'b\"c\n7\n");

  // A program that does not exist gives no child and a non-empty error text.
  auto missing = platform::StartChild(dir.path() / "absent", {}, error);
  EXPECT_FALSE(missing);
  EXPECT_FALSE(error.empty());

  auto sleeper = platform::StartChild("/bin/sleep", {"600"}, error);
  ASSERT_TRUE(sleeper) << error;
  // sleep 600 would outlast the test, so the child can end only through StopChild.
  platform::StopChild(*sleeper);
  EXPECT_EQ(platform::WaitChild(*sleeper), -1) << "ended by the signal";

  // Awaited but not released, an ended child keeps its id: stopping it then
  // reaches no other process, and the exit code stays readable.
  auto quick = platform::StartChild("/bin/sh", {"-c", "exit 5"}, error);
  ASSERT_TRUE(quick) << error;
  // AwaitChild gives the exit code without releasing the child, so it can be asked again after
  // StopChild.
  EXPECT_EQ(platform::AwaitChild(*quick), 5);
  platform::StopChild(*quick);
  EXPECT_EQ(platform::AwaitChild(*quick), 5);
  // ReleaseChild clears the id. After that, AwaitChild has nothing to wait for and gives -1.
  platform::ReleaseChild(*quick);
  EXPECT_EQ(quick->id, 0u);
  EXPECT_EQ(platform::AwaitChild(*quick), -1);
}

}  // namespace
}  // namespace veldra
#endif
