/*
 * Turns a URL path into an asset-store path. It cuts off any query or fragment, then decodes
 * percent escapes byte by byte. A bad escape or a NUL byte rejects the whole path. Finally it
 * strips leading slashes and appends "index.html" to an empty result or one ending in "/".
 */
#include "assets/asset_request.h"

namespace veldra {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::string> AssetPathForRequest(std::string_view url_path) {
  if (const size_t cut = url_path.find_first_of("?#"); cut != std::string_view::npos) {
    url_path = url_path.substr(0, cut);
  }
  std::string path;
  path.reserve(url_path.size());
  for (size_t i = 0; i < url_path.size(); ++i) {
    char c = url_path[i];
    if (c == '%') {
      // Both hex digits must lie inside the text: "a%4" at the end fails here, while "a%41" gives
      // "aA".
      if (i + 2 >= url_path.size()) return std::nullopt;
      const int hi = HexValue(url_path[i + 1]);
      const int lo = HexValue(url_path[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      c = static_cast<char>(hi * 16 + lo);
      i += 2;
    }
    // Checked after decoding, so an escaped "%00" is rejected as well as a raw NUL.
    if (c == '\0') return std::nullopt;
    path.push_back(c);
  }
  while (!path.empty() && path.front() == '/') path.erase(path.begin());
  if (path.empty() || path.back() == '/') path += "index.html";
  return path;
}

}  // namespace veldra
