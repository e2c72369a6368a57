#pragma once
// How an operating-system call ended, in the few cases callers tell apart,
// with the system's own text for messages shown to the user.
#include <string>

namespace veldra::platform {

enum class IoStatus {
  kOk,
  kWouldBlock,     // non-blocking descriptor: nothing to do yet
  kClosed,         // the peer closed its side (reads)
  kPeerGone,       // the connection was reset or aborted
  kNoDescriptors,  // the process or system has no descriptor left
  kFailed,         // anything else
};

struct IoError {
  IoStatus status = IoStatus::kOk;
  std::string text;  // the system's description, empty when ok
  bool ok() const { return status == IoStatus::kOk; }
};

}  // namespace veldra::platform
