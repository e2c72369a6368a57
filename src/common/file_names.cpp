#include "common/file_names.h"

#include "common/utf8.h"

namespace veldra {
namespace {

bool Kept(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' || c == '_' ||
         c == '-' || c == '.';
}

}  // namespace

std::string SanitizeFileName(std::string_view name, std::string_view fallback) {
  std::string out;
  out.reserve(name.size());
  for (std::size_t i = 0; i < name.size();) {
    if (Kept(name[i])) {
      out.push_back(name[i]);
      ++i;
      continue;
    }
    // One "_" per character, not per byte: "é" is two bytes in UTF-8.
    out.push_back('_');
    const std::size_t n = Utf8SequenceLength(name, i);
    i += n == 0 ? 1 : n;
  }
  const std::size_t first = out.find_first_not_of('.');
  if (first == std::string::npos) return std::string(fallback);
  const std::size_t last = out.find_last_not_of('.');
  out = out.substr(first, last - first + 1);
  if (out.find("..") != std::string::npos) return std::string(fallback);
  return out;
}

}  // namespace veldra
