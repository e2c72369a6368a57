#pragma once
// The window's self-check: a script run in the mounted page, and the
// verdict on what it reports. Platform-free; the window runs the script.
#include <string>
#include <string_view>
#include <vector>

#include "main/command.h"

namespace veldra {

// Body of an async function taking `marqueur` (text). It returns the JSON
// text of a report on the secure context, Web Crypto, storage and bridge.
std::string_view SelfTestProbeScript();

// Expression true once the front end has rendered into #root.
std::string_view SelfTestMountedScript();

struct SelfTestVerdict {
  bool ok = false;
  std::vector<std::string> lines;  // what was found, one fact a line
  std::string reason;              // first failure, when not ok
};

// Judges the probe's report. `marker` is the value the probe was given.
SelfTestVerdict EvaluateSelfTest(const Json& report, std::string_view marker);

}  // namespace veldra
