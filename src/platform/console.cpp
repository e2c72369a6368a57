/*
 * Non-Windows builds already use the parent's console, so this does nothing.
 */
#include "platform/console.h"

namespace veldra::platform {

void UseParentConsole() {}

}  // namespace veldra::platform
