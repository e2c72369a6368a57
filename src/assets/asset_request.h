#pragma once
// Maps a request's URL path to a path of the asset store; shared by the
// window's scheme handler and the loopback server.
#include <optional>
#include <string>
#include <string_view>

namespace veldra {

// "/" and "" give "index.html"; "/assets/a%20b.js" gives "assets/a b.js".
// A query or fragment is ignored. Bad percent escapes and NUL bytes give
// nothing (served as not found).
std::optional<std::string> AssetPathForRequest(std::string_view url_path);

}  // namespace veldra
