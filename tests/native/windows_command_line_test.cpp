// The Windows command line built from an argument vector: the quoting
// rules, and under Windows (Wine) the system's own parser reading each
// line back into the same vector.
#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#endif

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/windows_command_line.h"

namespace veldra::platform {
namespace {

struct QuoteCase {
  const char* argument;
  const char* quoted;
};

// Raw strings: what the parser sees, backslash for backslash.
const QuoteCase kQuoteCases[] = {
    {"plain", "plain"},
    {"", R"("")"},
    {"two words", R"("two words")"},
    {"tab\there", "\"tab\there\""},
    {"line\nbreak", "\"line\nbreak\""},
    {"vertical\vtab", "\"vertical\vtab\""},
    {R"(say"hi)", R"("say\"hi")"},
    {R"(")", R"("\"")"},
    {R"(C:\dir\file)", R"(C:\dir\file)"},
    {R"(\\server\share\)", R"(\\server\share\)"},
    {R"(C:\Program Files\)", R"("C:\Program Files\\")"},
    {R"(C:\Program Files\\)", R"("C:\Program Files\\\\")"},
    {R"(a\"b)", R"("a\\\"b")"},
    {R"(a\\"b)", R"("a\\\\\"b")"},
    {R"(a\\b c)", R"("a\\b c")"},
    {R"(--user-data-dir=C:\Users\Bénédicte\AppData\Local\VELDRA\profil navigateur)",
     R"("--user-data-dir=C:\Users\Bénédicte\AppData\Local\VELDRA\profil navigateur")"},
    {"--app=http://ondivo.localhost:8123/index.html?a=1&b=%20",
     "--app=http://ondivo.localhost:8123/index.html?a=1&b=%20"},
    {"étang à truites", "\"étang à truites\""},
};

TEST(WindowsCommandLine, QuotesEachArgumentByTheParsersRules) {
  for (const QuoteCase& c : kQuoteCases) {
    EXPECT_EQ(QuoteWindowsArgument(c.argument), c.quoted) << "argument: " << c.argument;
  }
}

TEST(WindowsCommandLine, QuotesTheProgramAndSeparatesArguments) {
  EXPECT_EQ(WindowsCommandLine(R"(C:\Program Files (x86)\Microsoft\Edge\Application\msedge.exe)",
                               {"--app=http://a/", "", "deux mots"}),
            R"("C:\Program Files (x86)\Microsoft\Edge\Application\msedge.exe" --app=http://a/ "" "deux mots")");
  EXPECT_EQ(WindowsCommandLine(R"(C:\x.exe)", {}), R"("C:\x.exe")");
}

#ifdef _WIN32
std::wstring Wide(const std::string& s) { return std::filesystem::path(std::u8string(s.begin(), s.end())).wstring(); }

// The system's parser, the one Chromium-based browsers use, gives back each
// argument exactly, with the program first.
TEST(WindowsCommandLine, TheSystemParserReadsTheLineBack) {
  std::vector<std::string> all;
  for (const QuoteCase& c : kQuoteCases) all.push_back(c.argument);
  const std::string program = R"(C:\Program Files\Un dossier\programme.exe)";
  const std::wstring line = Wide(WindowsCommandLine(program, all));
  int count = 0;
  LPWSTR* parsed = ::CommandLineToArgvW(line.c_str(), &count);
  ASSERT_NE(parsed, nullptr);
  std::vector<std::wstring> got(parsed, parsed + count);
  ::LocalFree(parsed);
  ASSERT_EQ(got.size(), all.size() + 1);
  EXPECT_EQ(got[0], Wide(program));
  for (std::size_t i = 0; i < all.size(); ++i) EXPECT_EQ(got[i + 1], Wide(all[i])) << "argument: " << all[i];
}
#endif

}  // namespace
}  // namespace veldra::platform
