#pragma once
#include <cstdint>

namespace veldra::platform {

// This process's identifier.
std::uint64_t ProcessId();

// Standard input and output carry bytes as they are (Windows would turn
// "\n" into "\r\n" and stop reading at Ctrl+Z); nothing to do elsewhere.
void UseBinaryStandardStreams();

// Our messages are UTF-8: a Windows console shows them in its own code page
// otherwise ("fenÃªtre"). Nothing to do elsewhere.
void UseUtf8Console();

}  // namespace veldra::platform
