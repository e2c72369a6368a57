#pragma once
// One request to a server of this host over loopback, for the host's own
// checks: the headless self-test and a second start asking for a window.
#include <chrono>
#include <cstdint>
#include <string>

namespace veldra {

// Sends `request` to 127.0.0.1:port and returns what came back before the
// server closed or `limit` passed; empty when it could not connect or send.
std::string LoopbackExchange(std::uint16_t port, const std::string& request, std::chrono::milliseconds limit);

}  // namespace veldra
