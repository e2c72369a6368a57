#include "wifi/commands.h"

namespace veldra::wifi {

void AddWifiCommands(CommandTable&, WifiRuntime&) {}

}  // namespace veldra::wifi
