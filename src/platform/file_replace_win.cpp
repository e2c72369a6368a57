// Windows: a fresh sibling written and flushed, then MoveFileExW with
// MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH, which returns once the
// rename is on the disk (Windows has no folder flush).
#include <windows.h>
#include <sddl.h>
// <windows.h> maps ReplaceFile to the Win32 ReplaceFileW; ours is meant here.
#undef ReplaceFile

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "platform/errors.h"
#include "platform/file_replace.h"
#include "platform/utf16_win.h"

namespace veldra::platform {
namespace fs = std::filesystem;

namespace {

bool WriteAll(HANDLE h, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 24));
    DWORD n = 0;
    if (!::WriteFile(h, bytes.data(), chunk, &n, nullptr)) return false;
    bytes.remove_prefix(n);
  }
  return true;
}

constexpr std::size_t kTempNameHead = 32;

// Owner-only files get a protected list granting the owner alone; shared
// ones inherit the folder's list, as a plain create does.
class OwnerOnlyAttributes {
 public:
  explicit OwnerOnlyAttributes(FileAccess access) {
    if (access != FileAccess::kOwnerOnly) return;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;;FA;;;OW)", SDDL_REVISION_1, &sd_,
                                                                nullptr)) {
      error_ = static_cast<int>(::GetLastError());
      return;
    }
    attrs_.nLength = sizeof attrs_;
    attrs_.lpSecurityDescriptor = sd_;
    attrs_.bInheritHandle = FALSE;
  }
  ~OwnerOnlyAttributes() {
    if (sd_ != nullptr) ::LocalFree(sd_);
  }
  OwnerOnlyAttributes(const OwnerOnlyAttributes&) = delete;
  OwnerOnlyAttributes& operator=(const OwnerOnlyAttributes&) = delete;
  int error() const { return error_; }
  SECURITY_ATTRIBUTES* get() { return sd_ != nullptr ? &attrs_ : nullptr; }

 private:
  PSECURITY_DESCRIPTOR sd_ = nullptr;
  SECURITY_ATTRIBUTES attrs_{};
  int error_ = 0;
};

HANDLE CreateSibling(const fs::path& target, SECURITY_ATTRIBUTES* attrs, fs::path& temp_path) {
  const auto tick = std::chrono::steady_clock::now().time_since_epoch().count();
  const auto thread = std::hash<std::thread::id>{}(std::this_thread::get_id());
  const std::wstring name = target.filename().wstring();
  const std::wstring head = name.substr(0, kTempNameHead);
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp_path = target.parent_path() / (L"." + head + L"." + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                                        std::to_wstring(thread % 100000) + L"-" + std::to_wstring(tick) + L"-" +
                                        std::to_wstring(attempt) + L".tmp");
    // CREATE_NEW never opens an existing file or follows a planted link.
    HANDLE h = ::CreateFileW(ExtendedPath(temp_path).c_str(), GENERIC_WRITE, 0, attrs, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE || ::GetLastError() != ERROR_FILE_EXISTS) return h;
  }
  ::SetLastError(ERROR_FILE_EXISTS);
  return INVALID_HANDLE_VALUE;
}

}  // namespace

IoError ReplaceFile(const fs::path& target, std::string_view bytes, FileAccess access) {
  OwnerOnlyAttributes attrs(access);
  if (attrs.error() != 0) return ErrorOf(attrs.error());
  fs::path temp;
  HANDLE h = CreateSibling(target, attrs.get(), temp);
  if (h == INVALID_HANDLE_VALUE) return ErrorOf(static_cast<int>(::GetLastError()));
  int err = 0;
  if (!WriteAll(h, bytes) || !::FlushFileBuffers(h)) err = static_cast<int>(::GetLastError());
  if (!::CloseHandle(h) && err == 0) err = static_cast<int>(::GetLastError());
  const std::wstring temp_w = ExtendedPath(temp);
  const std::wstring target_w = ExtendedPath(target);
  // Several savers of one name may race: a rename refused because another
  // one holds the target for a moment is retried briefly.
  for (int attempt = 0; err == 0; ++attempt) {
    if (::MoveFileExW(temp_w.c_str(), target_w.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) break;
    const DWORD why = ::GetLastError();
    if ((why != ERROR_ACCESS_DENIED && why != ERROR_SHARING_VIOLATION) || attempt >= 50 ||
        (::GetFileAttributesW(target_w.c_str()) & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      err = static_cast<int>(why);
      break;
    }
    ::Sleep(10);
  }
  if (err != 0) {
    ::DeleteFileW(temp_w.c_str());
    return ErrorOf(err);
  }
  return {};
}

}  // namespace veldra::platform
