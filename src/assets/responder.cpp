/*
 * Builds the HTTP answer for an asset request. AssetResponse maps the URL path, then
 * FindStoredAsset tries the embedded lookup before the folder on disk. AddAssetHeaders puts
 * nosniff on every answer and the content security policy on 200 answers only. Embedded assets
 * carry their own media type, while files from disk get one from their ending.
 */
#include "assets/responder.h"

#include "common/media_types.h"
#include "platform/read_file.h"

namespace veldra {

AssetSources EmbeddedAssets() { return {[](std::string_view path) { return FindAsset(path); }, {}}; }

std::optional<std::string> AssetPathForRequest(std::string_view url_path) {
  if (const std::size_t cut = url_path.find_first_of("?#"); cut != std::string_view::npos) {
    url_path = url_path.substr(0, cut);
  }
  // A failed decode gives nothing, which AssetResponse serves as 404.
  auto path = http::DecodePercent(url_path, false);
  if (!path) return std::nullopt;
  while (!path->empty() && path->front() == '/') path->erase(path->begin());
  if (path->empty() || path->back() == '/') *path += "index.html";
  return path;
}

std::optional<AssetData> FindStoredAsset(std::string_view path, const AssetSources& src) {
  // A NUL would cut the name short on its way to the file system.
  if (path.find("..") != std::string_view::npos || path.find('\0') != std::string_view::npos) {
    return std::nullopt;
  }
  if (src.embedded) {
    // An embedded hit wins even when the folder holds the same path; an embedded miss falls
    // through to disk.
    if (auto asset = src.embedded(path)) return asset;
  }
  // Callers other than AssetResponse may pass an empty path, and it is never read from the folder.
  if (src.folder.empty() || path.empty()) return std::nullopt;
  auto bytes = platform::ReadRegularFile(src.folder / std::string(path));
  if (!bytes) return std::nullopt;
  return AssetData{std::move(*bytes), std::string(MediaTypeForPath(path))};
}

void AddAssetHeaders(http::Response& r) {
  r.headers.emplace_back("X-Content-Type-Options", "nosniff");
  if (r.status == 200) r.headers.emplace_back("Content-Security-Policy", std::string(kContentSecurityPolicy));
}

http::Response AssetNotFound() {
  http::Response r{404, http::kTextType, std::string(kNotFoundText)};
  AddAssetHeaders(r);
  return r;
}

http::Response AssetResponse(std::string_view url_path, const AssetSources& src) {
  const auto path = AssetPathForRequest(url_path);
  auto asset = path ? FindStoredAsset(*path, src) : std::nullopt;
  if (!asset) return AssetNotFound();
  http::Response r{200, std::move(asset->mime), std::move(asset->bytes)};
  AddAssetHeaders(r);
  return r;
}

}  // namespace veldra
