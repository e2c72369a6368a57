#pragma once

namespace veldra::platform {

// The Windows program has no console of its own, so a shortcut opens no
// black window. Started from a console, it writes to and reads from that
// one; streams its parent handed over (pipes, files) stay as they are.
// Nothing to do elsewhere.
void UseParentConsole();

}  // namespace veldra::platform
