#include "common/file_names.h"

#include "common/utf8.h"

namespace veldra {
namespace {

// Names Windows keeps for devices, with or without an extension ("CON",
// "nul.txt", "COM1 .csv"): opening one reaches the device, not a file.
bool IsReservedDeviceName(std::string_view name) {
  std::string_view stem = name.substr(0, name.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
  std::string upper;
  for (char c : stem) upper.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
  if (upper == "CON" || upper == "PRN" || upper == "AUX" || upper == "NUL") return true;
  return upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT")) && upper[3] >= '1' &&
         upper[3] <= '9';
}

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
  // Windows drops trailing dots and spaces, so "a." and "a" would be one file.
  const std::size_t first = out.find_first_not_of('.');
  const std::size_t last = out.find_last_not_of(". ");
  if (first == std::string::npos || last == std::string::npos || last < first) return std::string(fallback);
  out = out.substr(first, last - first + 1);
  if (out.find("..") != std::string::npos) return std::string(fallback);
  if (IsReservedDeviceName(out)) out.insert(0, "_");
  return out;
}

}  // namespace veldra
