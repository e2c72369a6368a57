/*
 * Maps POSIX errno values to the portable IoStatus and to the system's message text. ErrorOf
 * combines both and leaves the text empty for zero.
 */
#include "platform/errors.h"

#include <cerrno>
#include <cstring>

namespace veldra::platform {

std::string SystemErrorText(int err) {
  char buf[256];
  // GNU strerror_r may return a static text instead of filling buf.
  const char* text = strerror_r(err, buf, sizeof buf);
  // A null result falls back to "erreur " followed by the number.
  return text ? std::string(text) : std::string("erreur ") + std::to_string(err);
}

IoStatus StatusOfErrno(int err) {
  switch (err) {
    case 0: return IoStatus::kOk;
    // Where EWOULDBLOCK equals EAGAIN, a second case label with the same value would not compile,
    // hence the guard.
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
      return IoStatus::kWouldBlock;
    case ECONNABORTED:
    case ECONNRESET:
    case EPROTO:
    case EPIPE:
      return IoStatus::kPeerGone;
    case EMFILE:
    case ENFILE:
      return IoStatus::kNoDescriptors;
    default:
      return IoStatus::kFailed;
  }
}

IoError ErrorOf(int err) { return {StatusOfErrno(err), err == 0 ? std::string() : SystemErrorText(err)}; }

}  // namespace veldra::platform
