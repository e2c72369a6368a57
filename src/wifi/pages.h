#pragma once
// The front end served to collaborators' browsers: the page (marked so the
// front end knows it talks to a master device) and its assets.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "assets/asset_store.h"
#include "wifi/http.h"

namespace veldra::wifi {

inline constexpr std::string_view kHostMarker = "<meta name=\"veldra-wifi-host\" content=\"1\" />";

using AssetLookup = std::function<std::optional<AssetData>(std::string_view path)>;

struct AssetSources {
  AssetLookup embedded;          // may be empty
  std::filesystem::path folder;  // fallback folder on disk; empty for none
};

// The asset at a request path ("/assets/x.js"); nothing for missing ones and
// for paths that try to climb out.
std::optional<AssetData> FindFrontEndAsset(std::string_view path, const AssetSources& src);

// index.html with the host marker placed before its closing head tag.
std::string MarkPage(std::string_view html);

// Answer to a GET or HEAD that no route took.
Response ServeFrontEnd(std::string_view path, const AssetSources& src);

}  // namespace veldra::wifi
