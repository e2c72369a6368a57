#pragma once
// The front end served to collaborators' browsers: the page (marked so the
// front end knows it talks to a master device) and its assets.
#include <string>
#include <string_view>

#include "assets/responder.h"
#include "wifi/http_types.h"

namespace veldra::wifi {

inline constexpr std::string_view kHostMarker = "<meta name=\"veldra-wifi-host\" content=\"1\" />";

// index.html with the host marker placed before its closing head tag.
std::string MarkPage(std::string_view html);

// Answer to a GET or HEAD that no route took; `raw_path` is the target's path
// as sent (the asset responder decodes it).
Response ServeFrontEnd(std::string_view raw_path, const AssetSources& src);

}  // namespace veldra::wifi
