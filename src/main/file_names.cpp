/*
 * Turns arbitrary bytes into portable file names and into valid UTF-8. Both functions walk their
 * input with Utf8SequenceLength, which measures one well-formed UTF-8 character at a time, so a
 * multi-byte character is handled whole and a stray byte is handled alone.
 */
#include "main/file_names.h"

#include <cstdint>

namespace veldra {
namespace {

// Only these bytes pass through SanitizeFileName unchanged; any other character, whatever its byte
// length, becomes a single underscore.
bool Kept(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' ||
         c == '_' || c == '-' || c == '.';
}

// Length of the valid UTF-8 sequence at s[i], or 0 when it is not one.
size_t Utf8SequenceLength(std::string_view s, size_t i) {
  const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = b(i);
  if (c < 0x80) return 1;
  size_t n = 0;
  uint32_t cp = 0;
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
    cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    cp = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    cp = c & 0x07;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the input counts as invalid, so bytes past the end are never
  // read.
  if (i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b(i + k) & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not valid.
  if ((n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000) || cp > 0x10FFFF ||
      (cp >= 0xD800 && cp <= 0xDFFF)) {
    return 0;
  }
  return n;
}

}  // namespace

std::string SanitizeFileName(std::string_view name, std::string_view fallback) {
  std::string out;
  out.reserve(name.size());
  for (size_t i = 0; i < name.size();) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (Kept(c)) {
      out.push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    // One "_" per character, not per byte: "é" is two bytes in UTF-8.
    out.push_back('_');
    const size_t n = Utf8SequenceLength(name, i);
    // An invalid byte moves on by one, so each stray byte gets its own underscore. The valid pair
    // C3 A9 ("é") moves on by two and gives one "_".
    i += n == 0 ? 1 : n;
  }
  const size_t first = out.find_first_not_of('.');
  if (first == std::string::npos) return std::string(fallback);
  const size_t last = out.find_last_not_of('.');
  // Example: "..a.b." trims to "a.b". A name made only of dots has already returned the fallback
  // above.
  out = out.substr(first, last - first + 1);
  if (out.empty() || out.find("..") != std::string::npos) return std::string(fallback);
  return out;
}

std::string ToValidUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    const size_t n = Utf8SequenceLength(bytes, i);
    if (n == 0) {
      // Each invalid byte gets its own U+FFFD, so two orphan continuation bytes give two
      // replacement characters.
      out += "\xEF\xBF\xBD";
      ++i;
    } else {
      out.append(bytes.substr(i, n));
      i += n;
    }
  }
  return out;
}

}  // namespace veldra
