// Windows: "errno" here is a Win32 or Winsock error code (GetLastError,
// WSAGetLastError); both share one numbering and one message table.
#include <winsock2.h>
#include <windows.h>

#include "platform/errors.h"
#include "platform/utf16_win.h"

namespace veldra::platform {

std::string SystemErrorText(int err) {
  wchar_t* buf = nullptr;
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the call allocates the buffer itself and stores its
  // address through the pointer to buf, hence the cast. Language id 0 takes the default one, and n
  // counts wide characters without the terminator.
  const DWORD n = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      static_cast<DWORD>(err), 0, reinterpret_cast<wchar_t*>(&buf), 0, nullptr);
  std::string text;
  if (n > 0 && buf != nullptr) text = Utf8FromUtf16(std::wstring_view(buf, n));
  // The buffer is freed whether or not a text came back.
  if (buf != nullptr) ::LocalFree(buf);
  // The table's texts end with ".\r\n".
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  // A code the table does not know leaves the text empty, so the number itself is shown.
  if (text.empty()) text = "erreur " + std::to_string(err);
  return text;
}

// Winsock and Win32 codes go through one switch. kClosed is never produced here, since a closed
// peer is not an error code.
IoStatus StatusOfErrno(int err) {
  switch (err) {
    case 0: return IoStatus::kOk;
    case WSAEWOULDBLOCK:
    case WSAEINPROGRESS:
      return IoStatus::kWouldBlock;
    case WSAECONNABORTED:
    case WSAECONNRESET:
    case WSAENETRESET:
    case WSAESHUTDOWN:
    case WSAENOTCONN:
    case ERROR_BROKEN_PIPE:
      return IoStatus::kPeerGone;
    case WSAEMFILE:
    case WSAENOBUFS:
    case ERROR_TOO_MANY_OPEN_FILES:
      return IoStatus::kNoDescriptors;
    default:
      return IoStatus::kFailed;
  }
}

// Zero skips FormatMessageW and keeps the text empty, as IoError::ok expects.
IoError ErrorOf(int err) { return {StatusOfErrno(err), err == 0 ? std::string() : SystemErrorText(err)}; }

}  // namespace veldra::platform
