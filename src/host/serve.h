#pragma once
// The owner's browser preview: the asset store over HTTP on 127.0.0.1.
#include <cstdint>
#include <functional>
#include <string>

#include "assets/responder.h"
#include "http/http.h"

namespace veldra {

// GET and HEAD get the asset responder's answer; any other method 405.
http::Response RespondPreview(const http::Request& request, const AssetSources& sources);

// Listens on 127.0.0.1:`port` (0 = any free port), prints
// "VELDRA Ondivo servi sur http://127.0.0.1:<port>/" on stdout and serves
// until the process is stopped. Throws std::runtime_error when it cannot
// listen. `on_listening` gets the address once the port is open.
int RunServe(uint16_t port, const std::function<void(const std::string& url)>& on_listening = {});

// The port of a plain start without a window: fixed, because the browser
// keeps the farm's data per origin, and the origin includes the port.
inline constexpr uint16_t kWindowlessPort = 47810;

}  // namespace veldra
