#pragma once
// The built front end (web/dist), brotli-compressed at build time and
// compiled into the executable. Shared by the window, --serve and the Wi-Fi
// server.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veldra {

struct AssetData {
  std::string bytes;  // decompressed
  std::string mime;   // media type, with charset for text
};

// Path relative to the front end's root, without a leading "/"
// ("index.html", "assets/index-abc.js").
std::optional<AssetData> FindAsset(std::string_view path);

// Every stored path, in a stable order.
std::vector<std::string_view> AssetPaths();

}  // namespace veldra
