#pragma once
// UTF-8 checks for texts that come from outside (paths, requests, names).
#include <cstddef>
#include <string>
#include <string_view>

namespace veldra {

// Length of the valid UTF-8 sequence starting at s[i], or 0 when there is
// none there (overlong forms, surrogates and values past U+10FFFF included).
std::size_t Utf8SequenceLength(std::string_view s, std::size_t i);

// Every invalid sequence replaced by U+FFFD, one per byte.
std::string ToValidUtf8(std::string_view bytes);

// The first n code points of a UTF-8 text.
std::string FirstChars(std::string_view utf8, std::size_t n);

}  // namespace veldra
