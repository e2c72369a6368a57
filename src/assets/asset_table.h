#pragma once
// The generated table behind the asset store (see tools/gen_assets.cpp).
#include <cstddef>

namespace veldra::asset_table {

struct Entry {
  const char* path;  // sorted ascending, no leading "/"
  const char* mime;
  const char* data;  // brotli stream
  std::size_t size;
  std::size_t raw_size;  // once decompressed
};

extern const Entry kEntries[];
extern const std::size_t kEntryCount;

}  // namespace veldra::asset_table
