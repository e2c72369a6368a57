#pragma once
#include "commands/command.h"
#include "wifi/runtime.h"

namespace veldra::wifi {

// Adds the six Wi-Fi commands to the host's command table.
void AddWifiCommands(CommandTable& table, WifiRuntime& runtime);

}  // namespace veldra::wifi
