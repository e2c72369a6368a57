#include "wifi/pages.h"

#include "common/media_types.h"
#include "common/utf8.h"
#include "platform/read_file.h"

namespace veldra::wifi {

std::optional<AssetData> FindFrontEndAsset(std::string_view path, const AssetSources& src) {
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  // A NUL would cut the name short on its way to the file system.
  if (path.find("..") != std::string_view::npos || path.find('\0') != std::string_view::npos) {
    return std::nullopt;
  }
  if (src.embedded) {
    if (auto asset = src.embedded(path)) return asset;
  }
  if (src.folder.empty() || path.empty()) return std::nullopt;
  auto bytes = platform::ReadRegularFile(src.folder / std::string(path));
  if (!bytes) return std::nullopt;
  return AssetData{std::move(*bytes), std::string(MediaTypeForPath(path))};
}

std::string MarkPage(std::string_view html) {
  std::string text = ToValidUtf8(html);
  // Only the first closing head tag: the same text inside an inline script
  // further down is content, not markup.
  std::size_t at = text.find("</head>");
  if (at == std::string::npos) return std::string(kHostMarker) + text;
  text.insert(at, kHostMarker);
  return text;
}

static Response ServePage(const AssetSources& src) {
  auto page = FindFrontEndAsset("index.html", src);
  if (!page) return {404, kTextType, "index.html introuvable"};
  return {200, kHtmlType, MarkPage(page->bytes)};
}

Response ServeFrontEnd(std::string_view path, const AssetSources& src) {
  constexpr std::string_view kJoin = "/rejoindre-equipe";
  if (path == "/" || path == kJoin || path.starts_with("/rejoindre-equipe/")) return ServePage(src);
  std::size_t slash = path.rfind('/');
  std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (last.find('.') != std::string_view::npos) {
    auto asset = FindFrontEndAsset(path, src);
    if (!asset) return {404, kTextType, "Not Found"};
    return {200, std::move(asset->mime), std::move(asset->bytes)};
  }
  return ServePage(src);
}

}  // namespace veldra::wifi
