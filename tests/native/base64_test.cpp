/*
 * Checks DecodeBase64 against a table of edge cases and against a long input encoded here by hand,
 * both unbroken and wrapped.
 */
#include <gtest/gtest.h>

#include "host/base64.h"

namespace veldra {
namespace {

// Padding is optional and ends decoding; blanks other than vertical tab are skipped, and any
// character outside the standard alphabet gives no result.
TEST(DecodeBase64, Table) {
  const struct {
    const char* input;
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
  // Since 37 is odd, each run of 256 indices yields all 256 byte values; 1000 = 3 × 333 + 1, so
  // the last group holds one byte and ends in "==".
  for (int i = 0; i < 1000; ++i) bytes.push_back(static_cast<char>((i * 37 + 11) & 0xFF));
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string encoded;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const unsigned b0 = static_cast<unsigned char>(bytes[i]);
    const unsigned b1 = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0;
    const unsigned b2 = i + 2 < bytes.size() ? static_cast<unsigned char>(bytes[i + 2]) : 0;
    // Three bytes make 24 bits, cut into four 6-bit alphabet indexes; a missing byte reads as 0
    // and its output character becomes "=".
    const unsigned v = (b0 << 16) | (b1 << 8) | b2;
    encoded += kAlphabet[(v >> 18) & 63];
    encoded += kAlphabet[(v >> 12) & 63];
    encoded += i + 1 < bytes.size() ? kAlphabet[(v >> 6) & 63] : '=';
    encoded += i + 2 < bytes.size() ? kAlphabet[v & 63] : '=';
  }
  std::string wrapped;
  // CRLF after every 76 characters, the MIME line length; the decoder must skip these breaks.
  for (size_t i = 0; i < encoded.size(); i += 76) wrapped += encoded.substr(i, 76) + "\r\n";
  ASSERT_EQ(DecodeBase64(encoded), bytes);
  EXPECT_EQ(DecodeBase64(wrapped), bytes);
}

}  // namespace
}  // namespace veldra
