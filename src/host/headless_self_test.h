#pragma once
// The host's self-check where no window can open: asset store, data folder,
// Documents folder and the Wi-Fi server answering over a real socket.
#include <iosfwd>

namespace veldra {

// Prints one fact a line on `out` and "auto-test réussi", or the first
// failure on `err`; returns the exit code (0 when everything passed).
int RunHeadlessSelfTest(std::ostream& out, std::ostream& err);

}  // namespace veldra
