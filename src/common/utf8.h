#pragma once
// UTF-8 checks for texts that come from outside (paths, requests, names).
#include <cstddef>
#include <filesystem>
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

// A path as UTF-8 text (messages, answers to the page, the opener).
// path::string() gives the Windows code page's bytes there ("C:\Users\Aïssatou"
// would reach the page as "A�ssatou" and fail to open), and throws on a name
// the code page cannot hold.
std::string PathToUtf8(const std::filesystem::path& p);

}  // namespace veldra
