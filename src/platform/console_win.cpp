#include <io.h>
#include <windows.h>

#include <cstdio>

#include "platform/console.h"

namespace veldra::platform {
namespace {

// A handle the parent gave us: a pipe, a file or its console.
bool Given(DWORD which) {
  const HANDLE h = ::GetStdHandle(which);
  return h != nullptr && h != INVALID_HANDLE_VALUE && ::GetFileType(h) != FILE_TYPE_UNKNOWN;
}

void Reopen(FILE* stream, const wchar_t* device, const wchar_t* mode, DWORD which) {
  if (::_wfreopen(device, mode, stream) == nullptr) return;
  const intptr_t h = ::_get_osfhandle(::_fileno(stream));
  if (h != -1) ::SetStdHandle(which, reinterpret_cast<HANDLE>(h));
}

}  // namespace

void UseParentConsole() {
  const bool in = Given(STD_INPUT_HANDLE), out = Given(STD_OUTPUT_HANDLE), err = Given(STD_ERROR_HANDLE);
  if (in && out && err) return;
  // Started from Explorer or a shortcut there is no parent console: the
  // missing streams stay closed, as they would for any windowed program.
  if (!::AttachConsole(ATTACH_PARENT_PROCESS)) return;
  if (!in) Reopen(stdin, L"CONIN$", L"r", STD_INPUT_HANDLE);
  if (!out) Reopen(stdout, L"CONOUT$", L"w", STD_OUTPUT_HANDLE);
  if (!err) Reopen(stderr, L"CONOUT$", L"w", STD_ERROR_HANDLE);
}

}  // namespace veldra::platform
