#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "platform/process.h"

namespace veldra::platform {

std::uint64_t ProcessId() { return static_cast<std::uint64_t>(::GetCurrentProcessId()); }

void UseBinaryStandardStreams() {
  ::_setmode(::_fileno(stdin), _O_BINARY);
  ::_setmode(::_fileno(stdout), _O_BINARY);
}

void UseUtf8Console() {
  // Without a console (pipes, a shortcut) this fails harmlessly.
  ::SetConsoleOutputCP(CP_UTF8);
}

}  // namespace veldra::platform
