/*
 * Checks the name sanitiser, the UTF-8 repair and the Base64 decoder used by the main code. Each
 * table row pairs an input with its exact expected output; for the decoder, nullopt marks input
 * that must be refused as a whole. The last test builds its own padded encoding, then compares
 * decoding of the plain and the line-wrapped forms.
 */
#include <gtest/gtest.h>

#include "main/base64.h"
#include "main/file_names.h"

namespace veldra {
namespace {

TEST(SanitizeFileName, Table) {
  const struct {
    const char* name;
    const char* expected;
  } cases[] = {
      {"rapport 2026/01.pdf", "rapport 2026_01.pdf"},
      {"..", "document-veldra.pdf"},
      {"...", "document-veldra.pdf"},
      {"", "document-veldra.pdf"},
      {"été.csv", "_t_.csv"},                      // one "_" per accented letter, not per byte
      {"\xE2\x82\xAC-prix.csv", "_-prix.csv"},     // three-byte character
      {"\xF0\x9F\x90\x9F.txt", "_.txt"},           // four-byte character
      {".cache.", "cache"},                        // leading and trailing dots go
      {"...fiche.pdf..", "fiche.pdf"},
      {"a..b.pdf", "document-veldra.pdf"},         // ".." inside is refused
      {"../../etc/passwd", "document-veldra.pdf"},
      {"..\\..\\boot.ini", "document-veldra.pdf"},
      {"/etc/passwd", "_etc_passwd"},
      {"Fiche_Vente-01 A.pdf", "Fiche_Vente-01 A.pdf"},
      {"tab\there", "tab_here"},
      {"\xFF\xFE.bin", "__.bin"},                  // invalid UTF-8: one "_" per byte
  };
  // Every row uses the same fallback; rows that expect it show the name was refused outright.
  for (const auto& c : cases) {
    EXPECT_EQ(SanitizeFileName(c.name, "document-veldra.pdf"), c.expected) << "name: " << c.name;
  }
  // A string of explicit length keeps the embedded null, which becomes an underscore instead of
  // ending the name.
  EXPECT_EQ(SanitizeFileName(std::string("a\0b", 3), "d"), "a_b");
  // Spaces and capitals are kept; only an unusable name, such as a lone dot, takes the fallback.
  EXPECT_EQ(SanitizeFileName("VELDRA Ondivo", "VELDRA"), "VELDRA Ondivo");
  EXPECT_EQ(SanitizeFileName(".", "VELDRA"), "VELDRA");
}

TEST(ToValidUtf8, KeepsValidTextAndReplacesTheRest) {
  EXPECT_EQ(ToValidUtf8("/home/été/Documents"), "/home/été/Documents");
  EXPECT_EQ(ToValidUtf8("a\xFF" "b"), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(ToValidUtf8("\xC3"), "\xEF\xBF\xBD");            // cut sequence
  EXPECT_EQ(ToValidUtf8("\xC0\xAF"), "\xEF\xBF\xBD\xEF\xBF\xBD");  // overlong "/"
  EXPECT_EQ(ToValidUtf8("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");  // surrogate
}

TEST(DecodeBase64, Table) {
  const struct {
    const char* input;
    // nullopt means the whole input is refused, not partly decoded.
    std::optional<std::string> expected;
  } cases[] = {
      {"YWJj", "abc"},
      {"YWJjZA==", "abcd"},
      {"YWJjZA", "abcd"},           // padding optional
      {"YWJjZA=", "abcd"},
      {"YWJjZGU=", "abcde"},
      {"YW Jj\tZA\r\n==", "abcd"},  // blanks anywhere are skipped
      {"YW\fJj", "abc"},
      {"", ""},
      {"====", ""},
      {"YWJj=*garbage after padding", "abc"},  // decoding stops at the first "="
      {"YQ", "a"},
      {"Y", ""},                                // leftover bits are dropped
      {"+/+/", "\xFB\xFF\xBF"},
      {"YW*j", std::nullopt},
      {"YWJj-_", std::nullopt},                 // URL-safe alphabet is not standard Base64
      {"YWJj\v", std::nullopt},                 // vertical tab is not a skipped blank
      {"\xC3\xA9", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DecodeBase64(c.input), c.expected) << "input: " << c.input;
  }
}

TEST(DecodeBase64, LineBreaksEvery76CharactersDecodeAsIfUnbroken) {
  std::string bytes;
  // 1000 bytes in a repeating pattern cover many byte values; 1000 leaves one byte in the last
  // group, so the encoding ends with two "=".
  for (int i = 0; i < 1000; ++i) bytes.push_back(static_cast<char>((i * 37 + 11) & 0xFF));
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string encoded;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const unsigned b0 = static_cast<unsigned char>(bytes[i]);
    const unsigned b1 = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0;
    const unsigned b2 = i + 2 < bytes.size() ? static_cast<unsigned char>(bytes[i + 2]) : 0;
    const unsigned v = (b0 << 16) | (b1 << 8) | b2;
    encoded += kAlphabet[(v >> 18) & 63];
    encoded += kAlphabet[(v >> 12) & 63];
    // Positions past the input's end become "=" padding.
    encoded += i + 1 < bytes.size() ? kAlphabet[(v >> 6) & 63] : '=';
    encoded += i + 2 < bytes.size() ? kAlphabet[v & 63] : '=';
  }
  std::string wrapped;
  // Adds a CRLF after every 76 characters, including one at the very end.
  for (size_t i = 0; i < encoded.size(); i += 76) wrapped += encoded.substr(i, 76) + "\r\n";
  // ASSERT first: if plain decoding fails, the wrapped comparison would tell nothing.
  ASSERT_EQ(DecodeBase64(encoded), bytes);
  EXPECT_EQ(DecodeBase64(wrapped), bytes);
}

}  // namespace
}  // namespace veldra
