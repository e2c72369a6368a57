#pragma once
// The command line a Windows program receives as one string, built from an
// argument vector so that the program's parser (CommandLineToArgvW, the C
// runtime's) gives the very same vector back. Platform-free so that the
// rules can be checked everywhere.
#include <string>
#include <string_view>
#include <vector>

namespace veldra::platform {

// One argument as the parser reads it back: as it is when it holds no
// space, tab, newline or quote and is not empty; otherwise in quotes, with
// a backslash before each quote and the backslashes that precede a quote
// (or the closing quote) doubled. Other backslashes stay single.
std::string QuoteWindowsArgument(std::string_view argument);

// `program` in quotes (the parser reads the first word without backslash
// escapes; a file name holds no quote), then each argument, space-separated.
std::string WindowsCommandLine(std::string_view program, const std::vector<std::string>& arguments);

}  // namespace veldra::platform
