/*
 * Serves the generated asset table. Lookup binary-searches kEntries by path, which relies on the
 * table being sorted ascending. FindAsset decompresses a hit's brotli bytes into a new string on
 * every call. AssetPaths lists the paths in table order.
 */
#include "assets/asset_store.h"

#include <brotli/decode.h>

#include <algorithm>
#include <cstdint>

#include "assets/asset_table.h"

namespace veldra {
namespace {

std::optional<std::string> Decompress(const asset_table::Entry& entry) {
  // The buffer is sized to exactly raw_size; a failed decode, or one yielding another size, gives
  // nothing.
  std::string out(entry.raw_size, '\0');
  size_t out_size = out.size();
  const auto rc = BrotliDecoderDecompress(entry.size, reinterpret_cast<const uint8_t*>(entry.data), &out_size,
                                          reinterpret_cast<uint8_t*>(out.data()));
  if (rc != BROTLI_DECODER_RESULT_SUCCESS || out_size != entry.raw_size) return std::nullopt;
  return out;
}

const asset_table::Entry* Lookup(std::string_view path) {
  const auto* begin = asset_table::kEntries;
  const auto* end = begin + asset_table::kEntryCount;
  // lower_bound finds the first path not less than the one asked for; the equality check below
  // turns a near miss into nullptr.
  const auto* it = std::lower_bound(begin, end, path, [](const asset_table::Entry& e, std::string_view p) {
    return std::string_view(e.path) < p;
  });
  return it != end && std::string_view(it->path) == path ? it : nullptr;
}

}  // namespace

std::optional<AssetData> FindAsset(std::string_view path) {
  const auto* entry = Lookup(path);
  if (entry == nullptr) return std::nullopt;
  auto bytes = Decompress(*entry);
  if (!bytes) return std::nullopt;
  return AssetData{std::move(*bytes), entry->mime};
}

std::vector<std::string_view> AssetPaths() {
  std::vector<std::string_view> out;
  out.reserve(asset_table::kEntryCount);
  for (std::size_t i = 0; i < asset_table::kEntryCount; ++i) out.emplace_back(asset_table::kEntries[i].path);
  return out;
}

}  // namespace veldra
