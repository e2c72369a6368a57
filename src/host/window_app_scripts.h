#pragma once
// The scripts the app window's server gives its page. Platform-free.
#include <string>
#include <string_view>

namespace veldra {

// window.veldraHote over a same-origin POST to our server: BridgeScript with
// this backend's post expression. A transport failure rejects in French.
std::string AppBridgeScript();

// With --self-test: reports the page's load, waits until the front end has
// mounted, runs the probe the host answers with and posts its report; the
// page's print requests (top window and frames) are counted, not shown.
std::string AppSelfTestScript();

}  // namespace veldra
