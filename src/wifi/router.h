#pragma once
#include "wifi/http_types.h"
#include "wifi/runtime.h"

namespace veldra::wifi {

// One parsed request to one response: OPTIONS, the API routes (under the
// state lock, released before anything is written), the front end, or 405.
Response HandleRequest(WifiRuntime& rt, const Request& req);

}  // namespace veldra::wifi
