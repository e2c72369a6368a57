#include "wifi/pages.h"

#include "common/utf8.h"

namespace veldra::wifi {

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
  auto page = FindStoredAsset("index.html", src);
  if (!page) return {404, kTextType, "index.html introuvable"};
  return {200, kHtmlType, MarkPage(page->bytes)};
}

Response ServeFrontEnd(std::string_view raw_path, const AssetSources& src) {
  constexpr std::string_view kJoin = "/rejoindre-equipe";
  // Which answer it gets follows the routes' decoding; the asset's name, the
  // responder's.
  const std::string decoded = PercentDecode(raw_path);
  const std::string_view path = decoded;
  if (path == "/" || path == kJoin || path.starts_with("/rejoindre-equipe/")) return ServePage(src);
  std::size_t slash = path.rfind('/');
  std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (last.find('.') != std::string_view::npos) {
    // The LAN protocol's head is the five fixed lines: the responder's own
    // headers stay out.
    Response r = AssetResponse(raw_path, src);
    r.headers.clear();
    return r;
  }
  return ServePage(src);
}

}  // namespace veldra::wifi
