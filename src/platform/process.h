#pragma once
#include <cstdint>

namespace veldra::platform {

// This process's identifier.
std::uint64_t ProcessId();

}  // namespace veldra::platform
