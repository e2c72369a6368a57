#pragma once
// Media types by file ending: one table for the asset store generator and
// for files served from disk.
#include <string_view>

namespace veldra {

// The type for the path's ending (compared without case), text types with
// their charset; "application/octet-stream" for anything unknown.
std::string_view MediaTypeForPath(std::string_view path);

}  // namespace veldra
