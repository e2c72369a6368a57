// The platform-free helpers shared by the host and the Wi-Fi server.
#include <gtest/gtest.h>

#include "common/file_names.h"
#include "common/json.h"
#include "common/media_types.h"
#include "common/sha256.h"
#include "common/utf8.h"

namespace veldra {
namespace {

TEST(SanitizeFileName, Table) {
  const struct {
    const char* name;
    const char* fallback;
    const char* expected;
  } cases[] = {
      {"rapport 2026/01.pdf", "document-veldra.pdf", "rapport 2026_01.pdf"},
      {"..", "document-veldra.pdf", "document-veldra.pdf"},
      {"...", "document-veldra.pdf", "document-veldra.pdf"},
      {"", "document-veldra.pdf", "document-veldra.pdf"},
      {"été.csv", "document-veldra.pdf", "_t_.csv"},                   // one "_" per accented letter, not per byte
      {"\xE2\x82\xAC-prix.csv", "document-veldra.pdf", "_-prix.csv"},  // three-byte character
      {"\xF0\x9F\x90\x9F.txt", "document-veldra.pdf", "_.txt"},        // four-byte character
      {".cache.", "document-veldra.pdf", "cache"},                     // leading and trailing dots go
      {"...fiche.pdf..", "document-veldra.pdf", "fiche.pdf"},
      {"a..b.pdf", "document-veldra.pdf", "document-veldra.pdf"},      // ".." inside is refused
      {"../../etc/passwd", "document-veldra.pdf", "document-veldra.pdf"},
      {"..\\..\\boot.ini", "document-veldra.pdf", "document-veldra.pdf"},
      {"/etc/passwd", "document-veldra.pdf", "_etc_passwd"},
      {"Fiche_Vente-01 A.pdf", "document-veldra.pdf", "Fiche_Vente-01 A.pdf"},
      {"tab\there", "document-veldra.pdf", "tab_here"},
      {"\xFF\xFE.bin", "document-veldra.pdf", "__.bin"},  // invalid UTF-8: one "_" per byte
      {"VELDRA Ondivo", "VELDRA", "VELDRA Ondivo"},
      {".", "VELDRA", "VELDRA"},
      // The Wi-Fi state folder: the package identifier, "com.veldra.app" by default.
      {"com.veldra.ondivo", "com.veldra.app", "com.veldra.ondivo"},
      {"..a", "com.veldra.app", "a"},
      {"../évasion", "com.veldra.app", "__vasion"},
      // Windows: device names, with or without extension, in any case.
      {"CON", "document-veldra.pdf", "_CON"},
      {"nul.txt", "document-veldra.pdf", "_nul.txt"},
      {"Aux.tar.gz", "document-veldra.pdf", "_Aux.tar.gz"},
      {"COM1 .csv", "document-veldra.pdf", "_COM1 .csv"},
      {"lpt9", "document-veldra.pdf", "_lpt9"},
      {"COM0.pdf", "document-veldra.pdf", "COM0.pdf"},  // only 1 to 9 are devices
      {"CONSOLE.pdf", "document-veldra.pdf", "CONSOLE.pdf"},
      {"rapport CON.pdf", "document-veldra.pdf", "rapport CON.pdf"},
      // Windows drops trailing dots and spaces: the name must already lack them.
      {"fiche.pdf. . ", "document-veldra.pdf", "fiche.pdf"},
      {"fiche  ", "document-veldra.pdf", "fiche"},
      {"   ", "document-veldra.pdf", "document-veldra.pdf"},
      {". .", "document-veldra.pdf", "document-veldra.pdf"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SanitizeFileName(c.name, c.fallback), c.expected) << "name: " << c.name;
  }
  EXPECT_EQ(SanitizeFileName(std::string("a\0b", 3), "d"), "a_b");
}

TEST(Utf8, InvalidSequencesAreReplacedAndCountsAreInCharacters) {
  const struct {
    const char* in;
    const char* valid;
  } cases[] = {
      {"/home/été/Documents", "/home/été/Documents"},
      {"a\xFF" "b", "a\xEF\xBF\xBD" "b"},
      {"\xC3", "\xEF\xBF\xBD"},                                         // cut sequence
      {"a\xC3(b", "a\xEF\xBF\xBD(b"},
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                         // overlong "/"
      {"\xE0\x80\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},         // overlong in three bytes
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},         // surrogate
      {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // past U+10FFFF
      {"\xF0\x9F\x90\x9F", "\xF0\x9F\x90\x9F"},
  };
  for (const auto& c : cases) EXPECT_EQ(ToValidUtf8(c.in), c.valid) << c.in;
  EXPECT_EQ(FirstChars("ééé", 2), "éé");
  EXPECT_EQ(FirstChars("ab", 80), "ab");
  EXPECT_EQ(FirstChars(std::string(79, 'x') + "éé", 80), std::string(79, 'x') + "é");
}

TEST(MediaTypes, Table) {
  const struct {
    const char* path;
    const char* type;
  } cases[] = {
      {"a/index.html", "text/html; charset=utf-8"},
      {"x.JS", "text/javascript; charset=utf-8"},
      {"assets/index-abc.js", "text/javascript; charset=utf-8"},
      {"m.mjs", "text/javascript; charset=utf-8"},
      {"s.css", "text/css; charset=utf-8"},
      {"i.svg", "image/svg+xml; charset=utf-8"},
      {"i.png", "image/png"},
      {"p.jpg", "image/jpeg"},
      {"p.JPEG", "image/jpeg"},
      {"d.json", "application/json; charset=utf-8"},
      {"notes.TXT", "text/plain; charset=utf-8"},
      {"f.woff", "font/woff"},
      {"f.woff2", "font/woff2"},
      {"favicon.ico", "image/x-icon"},
      {"README", "application/octet-stream"},
      {"js", "application/octet-stream"},
      {"dossier.d/fichier", "application/octet-stream"},  // a dot in a folder name is not an ending
      {"archive.tar.gz", "application/octet-stream"},
  };
  for (const auto& c : cases) EXPECT_EQ(MediaTypeForPath(c.path), c.type) << c.path;
}

TEST(JsonHelpers, TolerantMembersAndSafeDumping) {
  Json v = Json::parse(R"({"t":"x","n":5,"neg":-2,"f":1.5,"b":true,"s":"true"})");
  EXPECT_EQ(TextOf(v, "t"), "x");
  EXPECT_EQ(TextOf(v, "n"), "");
  EXPECT_EQ(TextOf(Json::array(), "t"), "");
  EXPECT_EQ(Member(Json::array(), "t"), nullptr);
  EXPECT_TRUE(IsTrue(v, "b"));
  EXPECT_FALSE(IsTrue(v, "s"));
  EXPECT_EQ(NonNegative(Member(v, "n")), 5u);
  EXPECT_EQ(NonNegative(Member(v, "neg")), std::nullopt);
  EXPECT_EQ(NonNegative(Member(v, "f")), std::nullopt);
  EXPECT_EQ(NonNegative(Member(v, "t")), std::nullopt);
  EXPECT_EQ(NonNegative(Member(v, "absent")), std::nullopt);
  // Invalid UTF-8 inside a stored text must not stop serialisation.
  EXPECT_EQ(DumpJson(Json{{"t", std::string("a\xFF")}}), "{\"t\":\"a\xEF\xBF\xBD\"}");
  // Member order is kept as received.
  EXPECT_EQ(DumpJson(Json::parse(R"({"z":1,"a":2})")), R"({"z":1,"a":2})");
}

}  // namespace
}  // namespace veldra

// Device tokens are stored as SHA-256 hashes: the standard's own vectors,
// across the one- and two-block padding boundaries.
TEST(Sha256, MatchesTheStandardVectors) {
  const struct {
    std::string input;
    const char* digest;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000, 'a'), "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3"},
  };
  for (const auto& c : cases) EXPECT_EQ(veldra::Sha256Hex(c.input), c.digest) << c.input.size();
}
