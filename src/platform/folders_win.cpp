// Windows: the known folders of the signed-in user, asked from the shell.
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include "platform/folders.h"

namespace veldra::platform {
namespace fs = std::filesystem;

namespace {

std::optional<fs::path> KnownFolder(REFKNOWNFOLDERID id) {
  PWSTR raw = nullptr;
  // The shell allocates raw with the COM allocator, even on some failures.
  const HRESULT hr = ::SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &raw);
  std::optional<fs::path> out;
  // An empty path is treated as no folder.
  if (SUCCEEDED(hr) && raw != nullptr && *raw != L'\0') out = fs::path(std::wstring(raw));
  ::CoTaskMemFree(raw);
  return out;
}

}  // namespace

fs::path TempDir() {
  wchar_t buf[MAX_PATH + 1];
  // n is the length without the terminator, 0 on failure, or the needed size when the buffer is
  // too small. So only 1..MAX_PATH means the path fits. The result ends with a backslash.
  const DWORD n = ::GetTempPathW(MAX_PATH + 1, buf);
  if (n > 0 && n <= MAX_PATH) return fs::path(std::wstring(buf, n));
  // A fixed folder is the last resort when the system gives no temporary path.
  return fs::path(L"C:\\Windows\\Temp");
}

std::optional<fs::path> LocalDataBase() { return KnownFolder(FOLDERID_LocalAppData); }

// Same layout as on Linux, under the user's local application data.
fs::path AppDataDir() { return LocalDataBase().value_or(TempDir()) / "VELDRA" / "com.veldra.ondivo"; }

fs::path DocumentsDir() {
  if (auto d = KnownFolder(FOLDERID_Documents)) return *d;
  if (auto base = LocalDataBase()) return *base;
  return TempDir();
}

}  // namespace veldra::platform
