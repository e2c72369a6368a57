/*
 * Exercises the host's file commands: SaveLocalFile writing Base64 payloads under the Documents
 * folder, the command table's argument names and error texts, the per-platform Documents and
 * app-data lookup, and the external-link allow-list. A FakeOpener stands in for the system opener,
 * so a test can see what would have been opened and can make opening fail. SaveFileTest gives each
 * test its own Documents folder. On Linux that is a temporary HOME with the XDG variables cleared;
 * on Windows it is the shell's folder, with tagged subfolders removed afterwards. Most save tests
 * end by counting directory entries to show no temporary sibling was left.
 */
#include <gtest/gtest.h>
#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#endif

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "host_test_support.h"
#include "host/bridge.h"
#include "host/file_commands.h"
#include "platform/folders.h"
#include "platform/random.h"

namespace veldra {
namespace {

using testing::EnvOverride;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;
namespace fs = std::filesystem;

// The exact error text expected for every refused link, whether the URL is off the allow-list, is
// not a string, or is absent.
constexpr char kRefused[] = "Seule l'ouverture volontaire de WhatsApp ou des Pass officiels VELDRA est autorisée.";

// Records what would have been opened; can be told to fail.
struct FakeOpener {
  // Every target handed over, in call order; tests check it stays empty when nothing should have
  // opened.
  std::vector<std::string> opened;
  // Returned by every call while set; nullopt means the open succeeded.
  std::optional<std::string> failure;
  // The lambda captures this, so the FakeOpener must outlive any table or save holding the
  // returned Opener.
  Opener Get() {
    return [this](const std::string& target) {
      opened.push_back(target);
      return failure;
    };
  }
};

// Linux: a home of our own with no desktop configuration around it.
// Windows: the Documents folder the shell reports (Wine's, in a throw-away
// prefix), with a random tag on every folder a test saves into.
class SaveFileTest : public ::testing::Test {
 protected:
#ifdef _WIN32
  // Removes only folders named through F, so other content of the user's Documents is left alone;
  // the error_code keeps a failed removal from throwing.
  void TearDown() override {
    std::error_code ec;
    for (const auto& folder : used_) fs::remove_all(Docs() / folder, ec);
  }
  fs::path Docs() const { return platform::DocumentsDir(); }
  // Appends the fixture's single random tag and records the result for TearDown; calling F twice
  // with one name gives the same folder because the tag is fixed per test.
  std::string F(const std::string& folder) {
    const std::string tagged = folder + " " + tag_;
    used_.push_back(tagged);
    return tagged;
  }
  // A fixed tag is used when no random bytes are available.
  std::string tag_ = platform::SecureRandomHex(4).value_or("essai");
  std::vector<std::string> used_;
#else
  // With the XDG variables cleared, DocumentsDir falls back to HOME/Documents, which is what Docs
  // returns.
  void SetUp() override {
    env_.Set("HOME", home_.path().string());
    for (const char* v : {"XDG_DOCUMENTS_DIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) env_.Set(v, std::nullopt);
  }
  fs::path Docs() const { return home_.path() / "Documents"; }
  // Linux folders need no tag because the whole home is temporary.
  static std::string F(const std::string& folder) { return folder; }
#endif
  // open defaults to false, so the opener is only called when a test asks for it.
  std::string Save(const std::string& folder, const std::string& name, const std::string& b64, bool open = false) {
    return SaveLocalFile(SaveRequest{folder, name, b64, open}, opener_.Get());
  }
  // Returns the CommandError message, or a marker when f returns normally; any other exception
  // type propagates and fails the test.
  static std::string ErrorOf(const std::function<void()>& f) {
    try {
      f();
    } catch (const CommandError& e) {
      return e.what();
    }
    return "(no error)";
  }

  TempDir home_;
  EnvOverride env_;
  FakeOpener opener_;
};

TEST_F(SaveFileTest, WritesDecodedBytesIntoSanitisedFolderAndName) {
  // The payload has a CRLF in the middle, which decoding must skip; the slash in the name becomes
  // an underscore.
  const std::string path = Save(F("VELDRA Ondivo"), "rapport 2026/01.pdf", "YWJj\r\nZA==");
  EXPECT_EQ(path, (Docs() / F("VELDRA Ondivo") / "rapport 2026_01.pdf").string());
  EXPECT_EQ(ReadFile(path), "abcd");
  EXPECT_TRUE(opener_.opened.empty());
  // Unusable folder and file names fall back to their defaults.
  EXPECT_EQ(Save("..", "...", "YWJj"), (Docs() / "VELDRA" / "document-veldra.pdf").string());
#ifdef _WIN32
  // This default folder is not tagged, so TearDown would not remove its file.
  fs::remove(Docs() / "VELDRA" / "document-veldra.pdf");
#endif
  // Nothing but the target is left in the folder: no temporary files.
  size_t entries = 0;
  // Only the tagged folder is counted; the untagged VELDRA folder saved into above is separate.
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(Docs() / F("VELDRA Ondivo"))) ++entries;
  EXPECT_EQ(entries, 1u);
}

TEST_F(SaveFileTest, SavingTwiceUnderTheSameNameReplacesTheFile) {
  // The first payload is longer than the second, so a replacement that did not truncate would
  // leave stray bytes after v2.
  const std::string first = Save(F("VELDRA Ondivo"), "etat.csv", "bG9uZ2VyIGZpcnN0IHZlcnNpb24=");  // longer first version
  const std::string second = Save(F("VELDRA Ondivo"), "etat.csv", "djI=");                      // v2
  EXPECT_EQ(first, second);
  EXPECT_EQ(ReadFile(second), "v2");
}

TEST_F(SaveFileTest, NamesUpToTheSystemLimitAreSaved) {
  // 255 bytes is the longest name the file system takes; the temporary
  // sibling used for the replacement must not push past it.
  for (const size_t length : {size_t{200}, size_t{255}}) {
    // length minus 4 letters plus ".pdf" gives exactly length bytes: 200, then 255.
    const std::string name = std::string(length - 4, 'n') + ".pdf";
    const std::string path = Save(F("VELDRA Ondivo"), name, "YWJj");
    EXPECT_EQ(path, (Docs() / F("VELDRA Ondivo") / name).string());
    EXPECT_EQ(ReadFile(path), "abc");
    // Saving again under the same long name goes through the replacement path, where the temporary
    // sibling's name must also fit.
    EXPECT_EQ(ReadFile(Save(F("VELDRA Ondivo"), name, "djI=")), "v2");
  }
  size_t entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(Docs() / F("VELDRA Ondivo"))) ++entries;
  // One file for each of the two lengths, each replaced once, and nothing else.
  EXPECT_EQ(entries, 2u) << "temporary file left behind";
}

TEST_F(SaveFileTest, InvalidBase64TouchesNothingOnDisk) {
  // The asterisk is outside the Base64 alphabet.
  EXPECT_EQ(ErrorOf([&] { Save(F("Nouveau"), "a.pdf", "YW*j"); }), "Caractère base64 invalide");
#ifndef _WIN32
  // On Linux even Documents must not exist yet, which shows decoding is done before any folder is
  // made; on Windows, Documents exists already.
  EXPECT_FALSE(fs::exists(Docs()));
#endif
  EXPECT_FALSE(fs::exists(Docs() / F("Nouveau")));
  // An existing file of the same name is left as it was.
  Save(F("Nouveau"), "a.pdf", "YWJj");
  // The bad character comes after a valid group, so a decoder that wrote as it went would already
  // have touched the file.
  EXPECT_EQ(ErrorOf([&] { Save(F("Nouveau"), "a.pdf", "ZGVm*"); }), "Caractère base64 invalide");
  EXPECT_EQ(ReadFile(Docs() / F("Nouveau") / "a.pdf"), "abc");
}

TEST_F(SaveFileTest, FolderCreationFailureIsReported) {
  // Only the parent is created; a plain file then takes the place of the target folder.
  fs::create_directories(Docs());
  WriteFile(Docs() / F("Bloque"), "a file where the folder should be");
  const std::string err = ErrorOf([&] { Save(F("Bloque"), "a.pdf", "YWJj"); });
  // rfind at position 0 checks that the message starts with the prefix; the next check requires a
  // reason after it.
  EXPECT_EQ(err.rfind("Création dossier impossible : ", 0), 0u) << err;
  EXPECT_GT(err.size(), std::string("Création dossier impossible : ").size());
  EXPECT_EQ(ReadFile(Docs() / F("Bloque")), "a file where the folder should be");
}

TEST_F(SaveFileTest, WriteFailureIsReportedAndLeavesTheTargetInPlace) {
  // The target name is taken by a folder: the final rename cannot replace it.
  fs::create_directories(Docs() / F("Dossier") / "a.pdf" / "inside");
  const std::string err = ErrorOf([&] { Save(F("Dossier"), "a.pdf", "YWJj"); });
  EXPECT_EQ(err.rfind("Écriture fichier impossible : ", 0), 0u) << err;
  // The folder in the way survives, and the count below shows the temporary written before the
  // rename was removed.
  EXPECT_TRUE(fs::is_directory(Docs() / F("Dossier") / "a.pdf" / "inside"));
  size_t entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(Docs() / F("Dossier"))) ++entries;
  EXPECT_EQ(entries, 1u) << "temporary file left behind";
}

TEST_F(SaveFileTest, WriteCutShortNeverReplacesAGoodFile) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no per-process file size limit to cut a write short";
#else
  Save(F("VELDRA Ondivo"), "sauvegarde.json", "Z29vZA==");  // "good"
  // Files may not grow past 8 bytes: the second write fails half-way.
  struct sigaction ignore {}, old {};
  ignore.sa_handler = SIG_IGN;
  // SIGXFSZ is ignored, so writing past the limit makes the write call fail instead of killing the
  // test process.
  sigaction(SIGXFSZ, &ignore, &old);
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  // Only the soft limit is lowered, so the saved limits can be put back without privileges.
  small.rlim_cur = 8;
  setrlimit(RLIMIT_FSIZE, &small);
  const std::string err = ErrorOf([&] { Save(F("VELDRA Ondivo"), "sauvegarde.json", "MDEyMzQ1Njc4OWFiY2RlZg=="); });
  // Limit and handler are restored right after the save, before the checks, so later writes in the
  // process are not capped.
  setrlimit(RLIMIT_FSIZE, &saved);
  sigaction(SIGXFSZ, &old, nullptr);

  EXPECT_EQ(err.rfind("Écriture fichier impossible : ", 0), 0u) << err;
  // The earlier contents survive, so the failed write went to a separate file that was then
  // discarded.
  EXPECT_EQ(ReadFile(Docs() / F("VELDRA Ondivo") / "sauvegarde.json"), "good");
  size_t entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(Docs() / F("VELDRA Ondivo"))) ++entries;
  EXPECT_EQ(entries, 1u) << "temporary file left behind";
#endif
}

#ifdef _WIN32
// Points one of the user's shell folders elsewhere for the life of the
// object (the throw-away Wine prefix's registry), then puts it back.
class ShellFolderOverride {
 public:
  // If the key cannot be opened or created, key_ stays null and the destructor does nothing,
  // leaving the setting untouched.
  ShellFolderOverride(const wchar_t* name, const fs::path& folder) : name_(name) {
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key_, nullptr) !=
        ERROR_SUCCESS) {
      key_ = nullptr;
      return;
    }
    // size starts as the byte capacity of old_ and comes back as the stored value's length, which
    // the destructor writes back unchanged.
    DWORD type = 0, size = sizeof old_;
    had_old_ = ::RegQueryValueExW(key_, name_, nullptr, &type, reinterpret_cast<BYTE*>(old_), &size) == ERROR_SUCCESS;
    old_type_ = type;
    old_size_ = size;
    // The byte count passed includes the terminating null, as REG_SZ data expects.
    const std::wstring text = folder.wstring();
    ::RegSetValueExW(key_, name_, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                     static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
  }
  ~ShellFolderOverride() {
    if (key_ == nullptr) return;
    // Puts back the earlier value with its own type, or deletes the value if none existed before.
    if (had_old_) {
      ::RegSetValueExW(key_, name_, 0, old_type_, reinterpret_cast<const BYTE*>(old_), old_size_);
    } else {
      ::RegDeleteValueW(key_, name_);
    }
    ::RegCloseKey(key_);
  }

 private:
  static constexpr const wchar_t* kKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
  const wchar_t* name_;
  HKEY key_ = nullptr;
  bool had_old_ = false;
  DWORD old_type_ = REG_SZ;
  DWORD old_size_ = 0;
  wchar_t old_[1024] = {};
};
#endif

// A user named Aïssatou Koné: the path answered to the page and handed to the
// opener is the folder's UTF-8 text (Windows keeps it in UTF-16).
TEST_F(SaveFileTest, AnAccentedDocumentsFolderIsAnsweredInUtf8) {
  // A u8string keeps the accented letters as UTF-8 bytes, so the path is built the same way on
  // both systems.
  const std::u8string user = u8"Aïssatou Koné";
  TempDir base;
  const fs::path docs = base.path() / user / "Documents";
  fs::create_directories(docs);
#ifdef _WIN32
  ShellFolderOverride documents(L"Personal", docs);
  // If the override did not reach this process, the test cannot place Documents and is skipped.
  if (platform::DocumentsDir() != docs) GTEST_SKIP() << "this system keeps its known folders for the whole process";
#else
  env_.Set("HOME", (base.path() / user).string());
#endif
  // The folder is not tagged because it lives under the temporary base, not the real Documents.
  const std::string saved = Save("VELDRA Ondivo", "fiche.pdf", "YWJj", true);
  const std::u8string expected = (docs / "VELDRA Ondivo" / "fiche.pdf").u8string();
  // Byte-for-byte comparison with the UTF-8 form of the expected path.
  EXPECT_EQ(saved, std::string(expected.begin(), expected.end()));
  EXPECT_NE(saved.find("Aïssatou Koné"), std::string::npos) << saved;
  ASSERT_EQ(opener_.opened.size(), 1u);
  EXPECT_EQ(opener_.opened[0], saved);
  EXPECT_EQ(ReadFile(docs / "VELDRA Ondivo" / "fiche.pdf"), "abc");
}

TEST_F(SaveFileTest, ConcurrentSavesOfOneNameLeaveOneWholeVersion) {
  // Commands run on worker threads: each save must land whole or not at all.
  std::vector<std::string> contents;
  // Eight 300000-byte payloads of one letter each; a mixed or truncated file would match none of
  // them.
  for (char c : std::string("ABCDEFGH")) contents.push_back(std::string(300000, c));
  const auto base64 = [](const std::string& bytes) {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Each 3-byte group becomes 4 characters, taking 6 bits each from shifts 18, 12, 6 and 0.
    for (size_t i = 0; i + 2 < bytes.size(); i += 3) {
      const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                         (static_cast<unsigned char>(bytes[i + 1]) << 8) | static_cast<unsigned char>(bytes[i + 2]);
      for (int shift : {18, 12, 6, 0}) out += kAlphabet[(v >> shift) & 63];
    }
    return out;  // sizes here are multiples of 3
  };
  std::vector<std::thread> threads;
  std::atomic<int> failures{0};
  for (const auto& c : contents) {
    // Each thread encodes its payload once, at capture, then saves it three times; the payloads
    // differ, so the final file shows whose save won.
    threads.emplace_back([&, encoded = base64(c)] {
      for (int round = 0; round < 3; ++round) {
        try {
          Save(F("VELDRA Ondivo"), "partage.bin", encoded);
        } catch (const CommandError&) {
          failures.fetch_add(1);
        }
      }
    });
  }
  for (auto& t : threads) t.join();
  // No save may fail, even while other threads are replacing the same name.
  EXPECT_EQ(failures.load(), 0);
  const std::string final = ReadFile(Docs() / F("VELDRA Ondivo") / "partage.bin");
  EXPECT_NE(std::find(contents.begin(), contents.end(), final), contents.end()) << "mixed or truncated file";
  size_t entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(Docs() / F("VELDRA Ondivo"))) ++entries;
  EXPECT_EQ(entries, 1u) << "temporary file left behind";
}

TEST_F(SaveFileTest, OpenAfterSavingHandsThePathOverAndItsFailureIsIgnored) {
  const std::string path = Save(F("VELDRA Ondivo"), "fiche.pdf", "YWJj", true);
  ASSERT_EQ(opener_.opened.size(), 1u);
  EXPECT_EQ(opener_.opened[0], path);
  // The failure is set after the first save, so only the second open fails, and that save still
  // returns its path.
  opener_.failure = "No such file or directory";
  EXPECT_EQ(Save(F("VELDRA Ondivo"), "fiche2.pdf", "YWJj", true), (Docs() / F("VELDRA Ondivo") / "fiche2.pdf").string());
  EXPECT_EQ(ReadFile(Docs() / F("VELDRA Ondivo") / "fiche2.pdf"), "abc");
}

TEST_F(SaveFileTest, CommandTableTakesTheFrontEndsArgumentNames) {
  CommandTable table;
  AddFileCommands(table, opener_.Get());
  // The keys are the front end's argument names; nomFichier is sanitised like any name, so été.csv
  // becomes _t_.csv.
  const Json args = {{"dossierApp", F("VELDRA Ondivo")},
                     {"nomFichier", "été.csv"},
                     {"contenuBase64", "YSxiCg=="},
                     {"ouvrirApres", false}};
  const BridgeReply ok = Dispatch(table, "enregistrer_fichier_local", args);
  ASSERT_TRUE(ok.ok) << ok.error;
  EXPECT_EQ(ok.result, (Docs() / F("VELDRA Ondivo") / "_t_.csv").string());
  EXPECT_EQ(ReadFile(Docs() / F("VELDRA Ondivo") / "_t_.csv"), "a,b\n");

  // Only nomFichier is given, and the error names the missing dossierApp.
  const BridgeReply missing = Dispatch(table, "enregistrer_fichier_local", Json{{"nomFichier", "x"}});
  EXPECT_FALSE(missing.ok);
  EXPECT_EQ(missing.error, "Argument invalide : dossierApp");
}

#ifdef _WIN32
TEST(WindowsFolders, ComeFromTheShell) {
  const fs::path docs = platform::DocumentsDir();
  EXPECT_TRUE(docs.is_absolute()) << docs;
  EXPECT_TRUE(fs::is_directory(docs)) << docs;
  const auto base = platform::LocalDataBase();
  ASSERT_TRUE(base);
  EXPECT_TRUE(fs::is_directory(*base)) << *base;
  // The app-data folder sits two levels under the local data base.
  EXPECT_EQ(platform::AppDataDir(), *base / "VELDRA" / "com.veldra.ondivo");
  EXPECT_NE(docs, *base);
}
#else
TEST(DocumentsDir, FollowsTheDesktopsSettings) {
  TempDir t;
  const fs::path home = t.path() / "home";
  const fs::path config = t.path() / "config";
  fs::create_directories(home / ".config");
  fs::create_directories(config);
  // This user-dirs.dirs writes $HOME, which must be expanded against the HOME in effect.
  WriteFile(home / ".config" / "user-dirs.dirs",
            "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Bureau\"\nXDG_DOCUMENTS_DIR=\"$HOME/Mes documents\"\n");
  // A second file holding an absolute path, read only when XDG_CONFIG_HOME points at config.
  WriteFile(config / "user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"/srv/partage/docs\"\n");

  const std::optional<std::string> unset;
  // The rows show the precedence: XDG_DOCUMENTS_DIR, then user-dirs.dirs under XDG_CONFIG_HOME or
  // ~/.config, then HOME/Documents; without HOME, an absolute XDG_DATA_HOME, otherwise TMPDIR.
  const struct {
    const char* what;
    std::optional<std::string> home, documents, config_home, data_home, tmpdir;
    fs::path expected;
  } cases[] = {
      {"environment variable first", home.string(), "/data/docs", unset, unset, unset, "/data/docs"},
      {"user-dirs.dirs under ~/.config", home.string(), unset, unset, unset, unset, home / "Mes documents"},
      {"user-dirs.dirs under XDG_CONFIG_HOME", home.string(), unset, config.string(), unset, unset,
       "/srv/partage/docs"},
      {"no user-dirs.dirs", (t.path() / "bare").string(), unset, unset, unset, unset, t.path() / "bare" / "Documents"},
      {"no HOME: local data base", unset, unset, unset, "/data/share", unset, "/data/share"},
      {"no HOME: relative XDG_DATA_HOME is ignored", unset, unset, unset, "rel/share", "/scratch", "/scratch"},
      {"nothing: temporary folder", unset, unset, unset, unset, "/scratch", "/scratch"},
  };
  for (const auto& c : cases) {
    // A fresh override for each case, with every variable set or cleared, so no case inherits
    // another's settings.
    EnvOverride env;
    env.Set("HOME", c.home);
    env.Set("XDG_DOCUMENTS_DIR", c.documents);
    env.Set("XDG_CONFIG_HOME", c.config_home);
    env.Set("XDG_DATA_HOME", c.data_home);
    env.Set("TMPDIR", c.tmpdir);
    EXPECT_EQ(platform::DocumentsDir(), c.expected) << c.what;
  }
}

TEST(AppDataDir, SitsUnderTheLocalDataBase) {
  const std::optional<std::string> unset;
  const struct {
    std::optional<std::string> home, data_home;
    fs::path expected;
  } cases[] = {
      {"/home/ana", "/data", "/data/VELDRA/com.veldra.ondivo"},
      {"/home/ana", unset, "/home/ana/.local/share/VELDRA/com.veldra.ondivo"},
      {unset, unset, "/scratch/VELDRA/com.veldra.ondivo"},
  };
  for (const auto& c : cases) {
    EnvOverride env;
    env.Set("HOME", c.home);
    env.Set("XDG_DATA_HOME", c.data_home);
    // TMPDIR is fixed, so the case with neither HOME nor XDG_DATA_HOME lands under /scratch.
    env.Set("TMPDIR", std::string("/scratch"));
    EXPECT_EQ(platform::AppDataDir(), c.expected);
  }
}
#endif

TEST(ExternalUrl, OnlyTheThreeExactPrefixesAreAllowed) {
  // Matching is exact and case-sensitive on scheme and host, and each prefix includes its trailing
  // slash.
  const struct {
    const char* url;
    bool allowed;
  } cases[] = {
      {"https://wa.me/22890000000?text=Bonjour%20%C3%A9quipe", true},
      {"https://wa.me/", true},
      {"https://pass.veldra-ondivo.fr/certificat/42", true},
      {"https://pass.veldra.fr/", true},
      {"http://wa.me/22890000000?text=Bonjour", false},
      {"HTTPS://wa.me/22890000000", false},
      {"https://WA.ME/22890000000", false},
      {"https://wa.me", false},          // 13 characters: shorter than every prefix
      {"https://wa.m", false},
      {"", false},
      {"https://wa.me.evil.example/", false},
      {"https://pass.veldra.fr", false},
      {"javascript:alert(1)", false},
      {"file:///etc/passwd", false},
      {" https://wa.me/1", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsAllowedExternalUrl(c.url), c.allowed) << c.url;
}

TEST(ExternalUrl, CommandOpensAllowedLinksAndReportsFailures) {
  FakeOpener opener;
  CommandTable table;
  AddFileCommands(table, opener.Get());

  // An allowed link gives a null result and reaches the opener unchanged, percent escapes
  // included.
  const BridgeReply ok = Dispatch(table, "ouvrir_url_externe", Json{{"url", "https://wa.me/2250700000000?text=Lot%2012"}});
  ASSERT_TRUE(ok.ok) << ok.error;
  EXPECT_TRUE(ok.result.is_null());
  ASSERT_EQ(opener.opened, std::vector<std::string>{"https://wa.me/2250700000000?text=Lot%2012"});

  // A disallowed URL, a non-string url and a missing url all get the same refusal.
  for (const Json& args : {Json{{"url", "http://wa.me/1"}}, Json{{"url", 42}}, Json::object()}) {
    const BridgeReply refused = Dispatch(table, "ouvrir_url_externe", args);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.error, kRefused) << args.dump();
  }
  // Refused links must never be handed to the opener.
  EXPECT_EQ(opener.opened.size(), 1u) << "a refused link was handed to the opener";

  // The opener's failure text is appended after a fixed prefix in the reply's error.
  opener.failure = "No such file or directory";
  const BridgeReply failed = Dispatch(table, "ouvrir_url_externe", Json{{"url", "https://pass.veldra.fr/x"}});
  EXPECT_FALSE(failed.ok);
  EXPECT_EQ(failed.error, "Ouverture externe impossible : No such file or directory");
}

}  // namespace
}  // namespace veldra
