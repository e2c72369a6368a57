#pragma once
// Life of the Wi-Fi server: start (port choice, announced address), stop,
// status.
#include <cstdint>
#include <string>
#include <vector>

#include "commands/command.h"
#include "wifi/runtime.h"

namespace veldra::wifi {

// Applies the snapshot text when it parses (and restores the state file),
// then opens the listener unless already running. Returns the status; throws
// CommandError with the French text when no listener could be opened.
Json StartServer(WifiRuntime& rt, std::uint16_t port, const std::string& snapshot_json);

// Clears the running flag; the server closes its listener within ~30 ms and
// finishes the connections it already holds.
void StopServer(WifiRuntime& rt);

Json ServerStatus(WifiRuntime& rt);

// An address worth announcing: dotted IPv4, not loopback, not 0.0.0.0, not
// link-local.
bool IsAnnounceable(const std::string& ip);
std::string AnnouncedAddress(const std::vector<LanProbe>& probes);

// Stops everything at once and waits for every server thread (shutdown and
// tests).
void ShutdownServer(WifiRuntime& rt);

}  // namespace veldra::wifi
