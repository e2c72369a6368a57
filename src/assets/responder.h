#pragma once
// The one answer for a path of the asset store, shared by --serve, the
// window's scheme handler and the Wi-Fi server: status, headers and body.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "assets/asset_store.h"
#include "http/http.h"

namespace veldra {

// Same policy as the meta element of index.html; connections may also go to
// the window's own scheme, which is the bridge's origin there.
inline constexpr std::string_view kContentSecurityPolicy =
    "default-src 'self' 'unsafe-inline' 'unsafe-eval' data: blob:; "
    "img-src 'self' data: blob:; font-src 'self' data:; "
    "connect-src 'self' veldra: http://127.0.0.1:* http://localhost:* "
    "ws://127.0.0.1:* ws://localhost:*";

inline constexpr std::string_view kNotFoundText = "Not Found";

using AssetLookup = std::function<std::optional<AssetData>(std::string_view path)>;

struct AssetSources {
  AssetLookup embedded;          // may be empty
  std::filesystem::path folder;  // fallback folder on disk; empty for none
};

// The embedded store alone.
AssetSources EmbeddedAssets();

// Maps a request's URL path to a path of the store: "/" and "" give
// "index.html", "/assets/a%20b.js" gives "assets/a b.js", a trailing "/"
// adds "index.html"; a query or fragment is ignored. Bad %-escapes and NUL
// bytes give nothing (served as not found).
std::optional<std::string> AssetPathForRequest(std::string_view url_path);

// The asset at a store path; nothing for missing ones and for paths that
// try to climb out ("..").
std::optional<AssetData> FindStoredAsset(std::string_view store_path, const AssetSources& src);

// 200 with the asset, or 404 "Not Found"; both with "X-Content-Type-Options:
// nosniff", the 200 also with the content security policy.
http::Response AssetResponse(std::string_view url_path, const AssetSources& src);
http::Response AssetNotFound();
// The headers every asset answer carries, for answers built around one.
void AddAssetHeaders(http::Response& r);

}  // namespace veldra
