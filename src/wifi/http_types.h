#pragma once
// The HTTP core's request and response under their short names in the Wi-Fi
// routes.
#include "http/http.h"

namespace veldra::wifi {

using http::kHtmlType;
using http::kJsonType;
using http::kTextType;
using http::PercentDecode;
using http::ReasonPhrase;
using http::Request;
using http::Response;

}  // namespace veldra::wifi
