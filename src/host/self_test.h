#pragma once
// The window's self-check: a script run in the mounted page, and the
// verdict on what it reports. Platform-free; the window runs the script.
#include <chrono>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.h"

namespace veldra {

// Body of an async function taking `marqueur` (text). It returns the JSON
// text of a report on the secure context, Web Crypto, storage and bridge
// (the marker saved through it into Documents/VELDRA Ondivo/
// autotest-veldra.txt, one file overwritten by every run), after asking to
// print from an invisible frame as the documents do.
std::string_view SelfTestProbeScript();

// Expression true once the front end has rendered into #root.
std::string_view SelfTestMountedScript();

struct SelfTestVerdict {
  bool ok = false;
  std::vector<std::string> lines;  // what was found, one fact a line
  std::string reason;              // first failure, when not ok
};

// Judges the probe's report, reading back the file it saved. `marker` is
// the value the probe was given;
// `print_requests` counts the print requests the web view handed the window.
SelfTestVerdict EvaluateSelfTest(const Json& report, std::string_view marker, int print_requests);

// The order of the self-check, fed with what the window backend sees. Each
// event returns what the backend does next; the report goes to `out` (facts
// and success) and `err` (the failure), once.
class SelfTestSequence {
 public:
  enum class Next {
    kNothing,
    kStartPolling,  // check every few ms whether the front end has mounted
    kCheckMounted,  // run SelfTestMountedScript() once
    kRunProbe,      // stop polling, run SelfTestProbeScript() with marker()
    kFinish,        // stop every timer and leave the event loop with exit_code()
  };

  SelfTestSequence(std::string marker, int timeout_seconds, std::ostream& out, std::ostream& err);

  Next PageLoaded();
  Next PollTick();
  Next MountedChecked(bool mounted, std::chrono::milliseconds since_start);
  Next ProbeAnswered(std::string_view report_json);
  // The web view asked to print; during the self-test no dialog is opened.
  void PrintRequested() { ++print_requests_; }
  Next ProbeFailed(std::string_view why);
  Next LoadFailed(std::string_view uri, std::string_view why);
  Next WebProcessEnded(bool out_of_memory);
  Next WindowClosed();
  Next TimedOut();

  const std::string& marker() const { return marker_; }
  bool done() const { return done_; }
  int exit_code() const { return exit_code_; }

 private:
  Next Finish(bool ok, const std::string& reason);

  std::string marker_;
  int timeout_seconds_;
  std::ostream& out_;
  std::ostream& err_;
  const char* stage_ = "chargement de la page";
  bool loaded_ = false;
  bool checking_ = false;
  bool mounted_ = false;
  bool done_ = false;
  int exit_code_ = 1;
  int print_requests_ = 0;
};

}  // namespace veldra
