#pragma once
// Inside src/platform only: errno values to the portable results.
#include <string>

#include "platform/io_status.h"

namespace veldra::platform {

// The system's text for an error number.
std::string SystemErrorText(int err);

IoStatus StatusOfErrno(int err);

// {StatusOfErrno(err), SystemErrorText(err)}.
IoError ErrorOf(int err);

}  // namespace veldra::platform
