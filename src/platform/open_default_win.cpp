// Windows: the shell's "open" verb, as a double-click would.
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include "platform/errors.h"
#include "platform/open_default.h"
#include "platform/utf16_win.h"

namespace veldra::platform {

std::optional<std::string> OpenWithDefaultProgram(const std::string& target) {
  // COM may be needed by the handler the shell picks; it is harmless when
  // this thread already initialised it.
  const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  const std::wstring wide = Utf16FromUtf8(target);
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  // No error box from the shell: the caller shows its own French message.
  info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  info.lpVerb = L"open";
  info.lpFile = wide.c_str();
  info.nShow = SW_SHOWNORMAL;
  const bool ok = ::ShellExecuteExW(&info) != FALSE;
  const DWORD err = ok ? 0 : ::GetLastError();
  if (SUCCEEDED(com)) ::CoUninitialize();
  if (!ok) return SystemErrorText(static_cast<int>(err));
  return std::nullopt;
}

}  // namespace veldra::platform
