#pragma once
// Fixed configuration of the desktop host, in one place.
#include <array>
#include <string_view>

#include "host/version.h"

namespace veldra::settings {

inline constexpr std::string_view kAppId = "com.veldra.ondivo";
inline constexpr std::string_view kProductName = "VELDRA Ondivo";
inline constexpr std::string_view kVersion = VELDRA_VERSION;  // from web/package.json

inline constexpr std::string_view kWindowTitle = "VELDRA Ondivo";
inline constexpr int kWindowWidth = 1200;
inline constexpr int kWindowHeight = 800;
inline constexpr int kWindowMinWidth = 360;
inline constexpr int kWindowMinHeight = 560;

// The page is served to the web view from this scheme; index.html is the
// start page and relative paths (./assets/...) resolve under it.
inline constexpr std::string_view kScheme = "veldra";
inline constexpr std::string_view kStartUrl = "veldra://app/index.html";

// Links that ouvrir_url_externe may open: WhatsApp's click-to-chat base
// first, then the maker's two web bases. Compared as exact prefixes.
inline constexpr std::array<std::string_view, 3> kExternalUrlPrefixes = {
    "https://wa.me/",
    "https://pass.veldra-ondivo.fr/",
    "https://pass.veldra.fr/",
};
static_assert(kExternalUrlPrefixes[0].size() == 14);
static_assert(kExternalUrlPrefixes[1].size() == 30);
static_assert(kExternalUrlPrefixes[2].size() == 23);

inline constexpr std::string_view kDefaultFolderName = "VELDRA";
inline constexpr std::string_view kDefaultFileName = "document-veldra.pdf";

inline constexpr std::string_view kStartupError = "Erreur au démarrage de l'application VELDRA";

}  // namespace veldra::settings
