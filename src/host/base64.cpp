/*
 * Decodes Base64 by shifting 6-bit values into acc and emitting a byte whenever at least 8 bits
 * are pending.
 */
#include "host/base64.h"

namespace veldra {
namespace {

int Sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

bool Skipped(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

}  // namespace

std::optional<std::string> DecodeBase64(std::string_view text) {
  std::string out;
  out.reserve(text.size() / 4 * 3 + 3);
  unsigned int acc = 0;
  int bits = 0;
  for (const char c : text) {
    if (Skipped(c)) continue;
    if (c == '=') break;
    const int v = Sextet(c);
    if (v < 0) return std::nullopt;
    acc = (acc << 6) | static_cast<unsigned int>(v);
    bits += 6;
    // For "TQ": T=19 and Q=16 give acc=1232 with 12 bits, so one byte (1232>>4)&0xFF = 77 ("M") is
    // emitted and 4 bits are left over. Bits above those pending are masked off and never read.
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((acc >> bits) & 0xFF));
    }
  }
  return out;
}

}  // namespace veldra
