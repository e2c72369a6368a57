/*
 * Decides whether the main window may load a URI. New windows are always refused and
 * non-navigation decisions are left allowed. A navigation is allowed only when the URI starts with
 * the app's own scheme or with about:, blob: or data:.
 */
#include "host/navigation.h"

#include <string>

#include "host/settings.h"

namespace veldra {

NavigationVerdict DecideNavigation(NavigationKind kind, std::string_view uri) {
  switch (kind) {
    case NavigationKind::kNewWindow:
      return NavigationVerdict::kRefuse;
    case NavigationKind::kOther:
      return NavigationVerdict::kAllow;
    case NavigationKind::kNavigation:
      break;
  }
  // The colon is part of the prefix, so a longer scheme that begins with the same letters does not
  // match; the comparison is case-sensitive.
  const std::string own = std::string(settings::kScheme) + ":";
  for (std::string_view allowed : {std::string_view(own), std::string_view("about:"), std::string_view("blob:"),
                                   std::string_view("data:")}) {
    if (uri.starts_with(allowed)) return NavigationVerdict::kAllow;
  }
  return NavigationVerdict::kRefuse;
}

}  // namespace veldra
