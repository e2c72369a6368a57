/*
 * Process helpers for non-Windows builds: the id comes from getpid, and streams and console need
 * no setup.
 */
#include "platform/process.h"

#include <unistd.h>

namespace veldra::platform {

std::uint64_t ProcessId() { return static_cast<std::uint64_t>(::getpid()); }

void UseBinaryStandardStreams() {}

void UseUtf8Console() {}

}  // namespace veldra::platform
