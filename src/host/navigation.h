#pragma once
// What the main window may show: the application only. Other pages open
// through ouvrir_url_externe, never inside the window.
#include <string_view>

namespace veldra {

enum class NavigationKind {
  kNavigation,  // a frame of the page loads a document
  kNewWindow,   // the page asks for a new window
  kOther,       // any other decision (responses): left to the engine
};

enum class NavigationVerdict { kAllow, kRefuse };

// The application's own scheme is allowed; frames may also use about:, blob:
// and data: documents (printing goes through an invisible frame). New windows
// are never opened.
NavigationVerdict DecideNavigation(NavigationKind kind, std::string_view uri);

}  // namespace veldra
