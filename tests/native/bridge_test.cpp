/*
 * Tests the command bridge: routing by name in Dispatch, the two wire forms (stdio lines that echo
 * an id, page messages without one), the read loop over a stream, and the real executable in
 * --bridge-stdio mode. The in-process tests share SampleTable, whose commands return a value,
 * return null, throw a CommandError, or fail by reading a member that is not there. The process
 * tests drive the program through a Child pipe. On Unix a recording script takes the place of
 * xdg-open on PATH, so openings can be observed; on Windows the system Documents folder is used.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "host_test_support.h"
#include "host/bridge.h"
#include "platform/folders.h"
#include "platform/socket.h"

namespace veldra {
namespace {

using testing::Child;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;
namespace fs = std::filesystem;

// Each entry maps request args to a Json result; a CommandError's message becomes the reply's
// error text unchanged.
CommandTable SampleTable() {
  CommandTable t;
  t["echo"] = [](const Json& args) -> Json { return args; };
  t["rien"] = [](const Json&) -> Json { return nullptr; };
  t["refuse"] = [](const Json&) -> Json { throw CommandError("Snapshot JSON invalide : fin inattendue"); };
  t["casse"] = [](const Json& args) -> Json { return args.at("absent"); };
  return t;
}

TEST(Dispatch, RoutesByExactNameAndMapsFailuresToText) {
  const CommandTable t = SampleTable();
  const struct {
    const char* name;
    bool ok;
    const char* error;
  } cases[] = {
      {"echo", true, ""},
      {"rien", true, ""},
      {"refuse", false, "Snapshot JSON invalide : fin inattendue"},
      {"ECHO", false, "Commande inconnue : ECHO"},
      {"echo ", false, "Commande inconnue : echo "},
      {"", false, "Commande inconnue : "},
  };
  // Names match exactly: case and a trailing space count, the empty name is unknown, and the
  // unknown-command text repeats the name as given.
  for (const auto& c : cases) {
    const BridgeReply r = Dispatch(t, c.name, Json{{"a", 1}});
    EXPECT_EQ(r.ok, c.ok) << c.name;
    EXPECT_EQ(r.error, c.error) << c.name;
  }
  EXPECT_EQ(Dispatch(t, "echo", Json{{"a", 1}}).result, (Json{{"a", 1}}));
  // A fault inside a command is still one failure text, never a crash.
  const BridgeReply broken = Dispatch(t, "casse", Json::object());
  EXPECT_FALSE(broken.ok);
  // Only the prefix is fixed; the rest of the text is not pinned.
  EXPECT_EQ(broken.error.rfind("Erreur interne : ", 0), 0u) << broken.error;
}

// The answer keeps the id as sent, number or string, and the args' member order (z before a). A
// missing cmd reports the id; a top-level value that is not an object leaves it null.
TEST(Dispatch, StdioLinesEchoTheIdAndKeepMemberOrder) {
  const CommandTable t = SampleTable();
  const struct {
    const char* line;
    const char* answer;
  } cases[] = {
      {R"({"id":7,"cmd":"echo","args":{"z":1,"a":"é"}})", R"({"id":7,"ok":true,"result":{"z":1,"a":"é"}})"},
      {R"({"id":"x","cmd":"rien"})", R"({"id":"x","ok":true,"result":null})"},
      {R"({"id":3,"cmd":"refuse","args":{}})",
       R"({"id":3,"ok":false,"error":"Snapshot JSON invalide : fin inattendue"})"},
      {R"({"id":4,"cmd":"inconnue","args":{}})", R"({"id":4,"ok":false,"error":"Commande inconnue : inconnue"})"},
      {R"({"id":5,"args":{}})", R"({"id":5,"ok":false,"error":"Requête invalide : champ cmd manquant"})"},
      {R"([1,2])", R"({"id":null,"ok":false,"error":"Requête invalide : objet JSON attendu"})"},
  };
  for (const auto& c : cases) EXPECT_EQ(HandleStdioLine(t, c.line), c.answer) << c.line;

  // Truncated JSON: the parser's message follows a fixed prefix, so only that prefix and the null
  // id are checked.
  const Json bad = Json::parse(HandleStdioLine(t, "{\"id\":1,"));
  EXPECT_TRUE(bad["id"].is_null());
  EXPECT_FALSE(bad["ok"].get<bool>());
  EXPECT_EQ(bad["error"].get<std::string>().rfind("Requête JSON invalide : ", 0), 0u);

  // Nested far deeper than any request: refused, not copied until the stack runs out.
  const std::string deep = "{\"id\":9,\"cmd\":\"echo\",\"args\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
  EXPECT_EQ(HandleStdioLine(t, deep),
            R"({"id":null,"ok":false,"error":"Requête JSON invalide : plus de 64 niveaux d'imbrication."})");
  EXPECT_EQ(HandlePageMessage(t, deep), R"({"ok":false,"error":"Requête invalide : JSON attendu"})");
  // 64 levels still pass.
  const std::string fits = "{\"id\":8,\"cmd\":\"echo\",\"args\":{\"a\":" + std::string(62, '[') + std::string(62, ']') + "}}";
  EXPECT_EQ(Json::parse(HandleStdioLine(t, fits))["ok"], true);
}

TEST(Dispatch, PageMessagesAnswerOkOrError) {
  const CommandTable t = SampleTable();
  // Page replies carry no id, only ok with result or error; non-JSON text gets one fixed error.
  EXPECT_EQ(HandlePageMessage(t, R"({"cmd":"echo","args":{"n":[1,2]}})"), R"({"ok":true,"result":{"n":[1,2]}})");
  EXPECT_EQ(HandlePageMessage(t, R"({"cmd":"nope","args":{}})"), R"({"ok":false,"error":"Commande inconnue : nope"})");
  EXPECT_EQ(HandlePageMessage(t, "pas du json"), R"({"ok":false,"error":"Requête invalide : JSON attendu"})");
}

TEST(Dispatch, InvalidUtf8InResultsNeverBreaksTheAnswer) {
  CommandTable t;
  t["chemin"] = [](const Json&) -> Json { return std::string("/home/\xFF/x"); };
  // The byte that is not valid UTF-8 is replaced by the three-byte sequence shown, and the rest of
  // the reply stays intact.
  EXPECT_EQ(HandleStdioLine(t, R"({"id":1,"cmd":"chemin"})"), "{\"id\":1,\"ok\":true,\"result\":\"/home/\xEF\xBF\xBD/x\"}");
}

TEST(Dispatch, RunBridgeStdioAnswersEveryNonBlankLine) {
  const CommandTable t = SampleTable();
  // Empty and whitespace-only lines get no answer; every other line gets one newline-terminated
  // reply in input order, and the loop returns 0 at end of input.
  std::istringstream in("{\"id\":1,\"cmd\":\"rien\"}\n\n   \n{\"id\":2,\"cmd\":\"x\"}\n");
  std::ostringstream out;
  EXPECT_EQ(RunBridgeStdio(t, in, out), 0);
  EXPECT_EQ(out.str(),
            "{\"id\":1,\"ok\":true,\"result\":null}\n"
            "{\"id\":2,\"ok\":false,\"error\":\"Commande inconnue : x\"}\n");
}

// The real executable, driven line by line through a pipe, with a fake
// xdg-open on PATH that records what it was asked to open.
class BridgeStdioProcess : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef _WIN32
    GTEST_SKIP() << "Windows opens through the shell: no stand-in for xdg-open to watch (see BridgeStdioWindows)";
#endif
    // Builds a private HOME and a bin folder whose xdg-open script appends its first argument as
    // one line to the log, then makes the script executable.
    fs::create_directories(tmp_.path() / "home");
    fs::create_directories(tmp_.path() / "bin");
    log_ = tmp_.path() / "opened.log";
    const fs::path fake = tmp_.path() / "bin" / "xdg-open";
    WriteFile(fake, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + log_.string() + "'\n");
    fs::permissions(fake, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
  }
  std::map<std::string, std::string> Env(const std::string& path) const {
    // These variables are given to the child: PATH decides whether the fake opener is found, and
    // LANG=C keeps system error texts, such as the one checked below, untranslated.
    return {{"HOME", (tmp_.path() / "home").string()}, {"PATH", path}, {"LANG", "C"}};
  }
  std::string OpenedLog() const {
    // The fake runs detached from the host; wait until it has written its
    // whole line (the shell creates the file before printf fills it).
    std::string text;
    // 200 polls of 25 ms give about five seconds; whatever was read is returned even if
    // incomplete, so a timeout shows as a mismatch.
    for (int i = 0; i < 200; ++i) {
      text = fs::exists(log_) ? ReadFile(log_) : std::string();
      if (!text.empty() && text.back() == '\n') break;
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return text;
  }
  TempDir tmp_;
  fs::path log_;
};

TEST_F(BridgeStdioProcess, SavesOpensAndRefusesThroughTheSameDispatcher) {
  // The fake opener comes first on PATH, ahead of the system folders.
  Child host({VELDRA_EXECUTABLE, "--bridge-stdio"}, Env((tmp_.path() / "bin").string() + ":/usr/bin:/bin"));
  // The save goes under HOME/Documents in the folder named by dossierApp, and the reply's result
  // is the full path.
  const fs::path expected = tmp_.path() / "home" / "Documents" / "VELDRA Ondivo" / "fiche.pdf";

  ASSERT_TRUE(host.WriteLine(R"({"id":1,"cmd":"enregistrer_fichier_local","args":{"dossierApp":"VELDRA Ondivo",)"
                             R"("nomFichier":"fiche.pdf","contenuBase64":"JVBERi0xLjQK","ouvrirApres":true}})"));
  auto line = host.ReadLine();
  ASSERT_TRUE(line);
  EXPECT_EQ(Json::parse(*line), (Json{{"id", 1}, {"ok", true}, {"result", expected.string()}}));
  EXPECT_EQ(ReadFile(expected), "%PDF-1.4\n");
  // With ouvrirApres true the saved file's path is handed to the opener.
  EXPECT_EQ(OpenedLog(), expected.string() + "\n");

  // Refused although the lowercase form of such a link passes in the next test: the scheme check
  // depends on case.
  ASSERT_TRUE(host.WriteLine(R"({"id":"b","cmd":"ouvrir_url_externe","args":{"url":"HTTPS://wa.me/1"}})"));
  line = host.ReadLine();
  ASSERT_TRUE(line);
  EXPECT_EQ(*line, R"({"id":"b","ok":false,"error":"Seule l'ouverture volontaire de WhatsApp ou des Pass officiels VELDRA est autorisée."})");

  ASSERT_TRUE(host.WriteLine(R"({"id":3,"cmd":"commande_absente","args":{}})"));
  line = host.ReadLine();
  ASSERT_TRUE(line);
  EXPECT_EQ(*line, R"({"id":3,"ok":false,"error":"Commande inconnue : commande_absente"})");

  // Closing standard input ends the read loop; the host then closes its output and exits with 0.
  host.CloseInput();
  EXPECT_FALSE(host.ReadLine());  // end of output: the host closed its side
  EXPECT_EQ(host.Wait(), 0);
}

// The first host's PATH holds only the fake opener; the second's names a folder never created, so
// launching fails and the system's error text comes back in the reply.
TEST_F(BridgeStdioProcess, AllowedLinkGoesToTheOpenerAndAMissingOpenerIsReported) {
  {
    Child host({VELDRA_EXECUTABLE, "--bridge-stdio"}, Env((tmp_.path() / "bin").string()));
    ASSERT_TRUE(host.WriteLine(R"({"id":1,"cmd":"ouvrir_url_externe","args":{"url":"https://wa.me/22890000000?text=Bonjour"}})"));
    const auto line = host.ReadLine();
    ASSERT_TRUE(line);
    // Success replies null, and the opener receives the whole URL, query included.
    EXPECT_EQ(*line, R"({"id":1,"ok":true,"result":null})");
    EXPECT_EQ(OpenedLog(), "https://wa.me/22890000000?text=Bonjour\n");
  }
  {
    Child host({VELDRA_EXECUTABLE, "--bridge-stdio"}, Env((tmp_.path() / "empty").string()));
    ASSERT_TRUE(host.WriteLine(R"({"id":2,"cmd":"ouvrir_url_externe","args":{"url":"https://wa.me/1"}})"));
    const auto line = host.ReadLine();
    ASSERT_TRUE(line);
    EXPECT_EQ(*line, R"({"id":2,"ok":false,"error":"Ouverture externe impossible : No such file or directory"})");
  }
}

#ifdef _WIN32
// The real executable saving into the Documents folder the system reports
// (Wine's, in its throw-away prefix), in a folder of its own.
TEST(BridgeStdioWindows, SavesIntoTheDocumentsFolderAndRefusesOtherLinks) {
  // A random suffix keeps runs apart inside the shared Documents folder; the folder is removed
  // once the host is gone.
  const std::string folder = "VELDRA Ondivo essai " + platform::SecureRandomHex(4).value();
  const fs::path expected = platform::DocumentsDir() / folder / "fiche.pdf";
  {
    Child host({VELDRA_EXECUTABLE, "--bridge-stdio"}, {});
    ASSERT_TRUE(host.WriteLine(R"({"id":1,"cmd":"enregistrer_fichier_local","args":{"dossierApp":")" + folder +
                               R"(","nomFichier":"fiche.pdf","contenuBase64":"JVBERi0xLjQK","ouvrirApres":false}})"));
    auto line = host.ReadLine();
    ASSERT_TRUE(line);
    EXPECT_EQ(Json::parse(*line), (Json{{"id", 1}, {"ok", true}, {"result", expected.string()}}));
    EXPECT_EQ(ReadFile(expected), "%PDF-1.4\n");

    // A file URL to a program gets the same refusal as any link outside the allowed set.
    ASSERT_TRUE(host.WriteLine(R"({"id":"b","cmd":"ouvrir_url_externe","args":{"url":"file:///C:/Windows/notepad.exe"}})"));
    line = host.ReadLine();
    ASSERT_TRUE(line);
    EXPECT_EQ(*line, R"({"id":"b","ok":false,"error":"Seule l'ouverture volontaire de WhatsApp ou des Pass officiels VELDRA est autorisée."})");

    host.CloseInput();
    EXPECT_FALSE(host.ReadLine());
    EXPECT_EQ(host.Wait(), 0);
  }
  std::error_code ec;
  fs::remove_all(platform::DocumentsDir() / folder, ec);
}

// Started plainly, the program explains (on standard error) and serves the
// application to a browser on this computer, as the preview does.
TEST(WindowsStart, WithoutArgumentsServesTheBrowserPreviewAndSelfTestRunsWithoutTheWindow) {
  {
    // The first line gives the address; connecting to the announced port shows that the server is
    // listening.
    Child plain({VELDRA_EXECUTABLE}, {});
    const auto line = plain.ReadLine();
    ASSERT_TRUE(line.has_value());
    const std::string prefix = "VELDRA Ondivo servi sur http://127.0.0.1:";
    ASSERT_EQ(line->rfind(prefix, 0), 0u) << *line;
    const int port = std::stoi(line->substr(prefix.size()));
    platform::IoError err;
    EXPECT_TRUE(platform::ConnectLoopback(static_cast<std::uint16_t>(port), &err).valid()) << err.text;
  }
  Child check({VELDRA_EXECUTABLE, "--self-test"}, {});
  std::string last;
  while (auto line = check.ReadLine(30000)) last = *line;
  EXPECT_EQ(last, "auto-test réussi");
  EXPECT_EQ(check.Wait(), 0);
}
#endif

}  // namespace
}  // namespace veldra
