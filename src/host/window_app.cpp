// The app window backend: our loopback server on the HTTP core, the browser
// as a child process, and the self-test sequence fed by the page's reports.
#include "host/window_app.h"

#include <atomic>
#include <condition_variable>
#include <iostream>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

#include "host/self_test.h"
#include "host/settings.h"
#include "host/window_app_instance.h"
#include "host/window_app_launch.h"
#include "host/window_app_server.h"
#include "http/server.h"
#include "platform/app_browser.h"
#include "platform/folders.h"
#include "platform/random.h"
#include "platform/socket.h"

namespace veldra {
namespace {

namespace fs = std::filesystem;

// One started browser window. Its waiter thread sets ended and exit_code under Shared's mutex, and
// StopBrowsers reads ended to decide whether to stop it.
struct Browser {
  platform::ChildProcess process;
  bool ended = false;
  int exit_code = 0;  // once ended
};

// What the server's workers and the browsers' waiters tell the main thread.
struct Shared {
  // Guards every field below. changed is notified whenever windows_wanted, finished or a browser's
  // ended changes, and those are what WaitForEvent and StopBrowsers wait on.
  std::mutex mutex;
  std::condition_variable changed;
  // Raised by the open_window hook when another start asks for a window; each WaitForEvent call
  // takes one.
  int windows_wanted = 0;
  bool finished = false;  // the self-test is over
  bool browser_failed = false;  // it ended on its own with an error
  // Held through unique_ptr so the Browser pointer handed to a waiter thread stays valid when the
  // vector grows.
  std::vector<std::unique_ptr<Browser>> browsers;
  std::vector<std::thread> waiters;
  std::unique_ptr<SelfTestSequence> sequence;
  std::chrono::steady_clock::time_point started;

  int Alive() const {
    int n = 0;
    for (const auto& b : browsers) n += b->ended ? 0 : 1;
    return n;
  }
};

// The page's self-test events onto the sequence (under the lock).
std::optional<std::string> OnSelfTestEvent(Shared& shared, std::string_view event, std::string_view body) {
  std::lock_guard<std::mutex> lock(shared.mutex);
  SelfTestSequence& seq = *shared.sequence;
  SelfTestSequence::Next next = SelfTestSequence::Next::kNothing;
  // Every accepted event answers "ok" except montee, which answers with the probe. A nullopt makes
  // the server reply 409.
  std::optional<std::string> answer = "ok";
  if (event == "chargee") {
    next = seq.PageLoaded();
  } else if (event == "montee") {
    // The mount report counts only while the sequence is waiting for it; otherwise the step is
    // unexpected and the page gets 409.
    if (seq.PollTick() != SelfTestSequence::Next::kCheckMounted) return std::nullopt;
    const auto since =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - shared.started);
    next = seq.MountedChecked(true, since);
    if (next != SelfTestSequence::Next::kRunProbe) return std::nullopt;
    answer = Json{{"sonde", std::string(SelfTestProbeScript())}, {"marqueur", seq.marker()}}.dump();
  } else if (event == "impression") {
    seq.PrintRequested();
  } else if (event == "rapport") {
    next = seq.ProbeAnswered(body);
  } else if (event == "echec") {
    next = seq.ProbeFailed(body);
  } else {
    return std::nullopt;
  }
  // Only a finishing step wakes the main thread; the other steps just advance the sequence.
  if (next == SelfTestSequence::Next::kFinish) {
    shared.finished = true;
    shared.changed.notify_all();
  }
  return answer;
}

// Started from the main thread only: on Linux the browser is bound to the
// life of the thread that started it.
void StartBrowser(Shared& shared, AppWindowServer& server, const fs::path& program, AppLaunch launch) {
  // Each window gets its own single-use launch path, registered on the server before the browser
  // can request it.
  const auto path = server.NewLaunchPath();
  if (!path) throw std::runtime_error("source d'aléa du système indisponible");
  launch.start_path = *path;
  std::string error;
  auto child = platform::StartChild(program, AppBrowserArguments(launch), error);
  if (!child) throw std::runtime_error("impossible de lancer " + program.string() + " : " + error);
  std::lock_guard<std::mutex> lock(shared.mutex);
  shared.browsers.push_back(std::make_unique<Browser>(Browser{*child, false}));
  Browser* browser = shared.browsers.back().get();
  // The waiter blocks on the child outside the lock and takes the lock only to record the exit.
  shared.waiters.emplace_back([&shared, browser, process = *child]() mutable {
    const int code = platform::AwaitChild(process);
    std::lock_guard<std::mutex> inner(shared.mutex);
    browser->ended = true;
    browser->exit_code = code;
    // Released only once marked ended: StopBrowsers never signals a reused id.
    platform::ReleaseChild(process);
    shared.changed.notify_all();
  });
}

// Waits until every browser is closed, a window is wanted, the self-test
// is over or its time is up; returns whether to go on.
bool WaitForEvent(Shared& shared, const SelfTestOptions* self_test, bool& open_window) {
  std::unique_lock<std::mutex> lock(shared.mutex);
  const auto ready = [&] { return shared.windows_wanted > 0 || shared.finished || shared.Alive() == 0; };
  if (self_test != nullptr) {
    const auto deadline = self_test->started + std::chrono::seconds(self_test->timeout_seconds);
    // With a self-test the wait is bounded, e.g. to 20 s after process start by default. Reaching
    // the deadline reports a timeout and ends the loop.
    if (!shared.changed.wait_until(lock, deadline, ready)) {
      shared.sequence->TimedOut();
      return false;
    }
  } else {
    shared.changed.wait(lock, ready);
  }
  if (shared.finished) return false;
  if (shared.windows_wanted > 0) {
    // Requests are taken one per call, so two queued requests need two loop turns, each starting
    // one browser.
    --shared.windows_wanted;
    open_window = true;
    return true;
  }
  // Every window was closed by the user (or the browser ended).
  if (shared.sequence) shared.sequence->WindowClosed();
  // Only the first browser's exit code decides whether the end is reported as a failure.
  shared.browser_failed = shared.browsers.front()->exit_code != 0;
  return false;
}

// Signals every browser still running and waits under the lock until all waiters have marked them
// ended. The threads are joined only after unlocking, because each waiter needs the mutex to
// finish.
void StopBrowsers(Shared& shared) {
  std::unique_lock<std::mutex> lock(shared.mutex);
  for (const auto& b : shared.browsers) {
    if (!b->ended) platform::StopChild(b->process);
  }
  // The browser writes its profile out as it ends: the next start reads it.
  shared.changed.wait(lock, [&] { return shared.Alive() == 0; });
  lock.unlock();
  for (auto& t : shared.waiters) t.join();
}

}  // namespace

AppWindowOutcome RunAppWindow(const CommandTable& commands, const SelfTestOptions* self_test) {
  const fs::path data_dir = platform::AppDataDir();
  std::error_code ec;
  fs::create_directories(data_dir, ec);
  const fs::path instance_file = AppInstanceFile(data_dir);
  // A self-test always starts its own host and never hands off to a running one.
  if (self_test == nullptr) {
    if (const auto running = ReadAppInstance(instance_file)) {
      // A running host that accepts the key opens the window itself, so this start ends with code
      // 0. A stale file or a refusal falls through to a fresh start.
      if (AskRunningHost(*running, std::chrono::seconds(10))) return {0, false};
    }
  }
  const auto program = platform::FindAppBrowser();
  if (!program) {
    platform::ShowErrorMessage(std::string(settings::kProductName), BrowserMissingText());
    // browser_missing tells the caller that the user has already been told and that it should fall
    // back.
    return {1, true};
  }

  platform::IoError err;
  // Port 0 lets the system pick a free loopback port; the page's origin does not depend on it.
  platform::Socket listener = platform::OpenTcpListener(0, &err, platform::ListenOn::kLoopback);
  const auto port = listener.valid() ? platform::LocalPort(listener, &err) : std::nullopt;
  if (!port || !platform::SetNonBlocking(listener, true, &err)) {
    throw std::runtime_error("impossible d'ouvrir un port local : " + err.text);
  }
  const auto key = platform::SecureRandomHex(32);
  if (!key) throw std::runtime_error("source d'aléa du système indisponible");

  Shared shared;
  if (self_test != nullptr) {
    shared.sequence = std::make_unique<SelfTestSequence>(self_test->marker, self_test->timeout_seconds, std::cout,
                                                         std::cerr);
    shared.started = self_test->started;
  }
  AppServerHooks hooks;
  // Runs on a server worker when another start presents the key. It only queues the request,
  // because browsers must be started from the main thread.
  hooks.open_window = [&shared] {
    std::lock_guard<std::mutex> lock(shared.mutex);
    ++shared.windows_wanted;
    shared.changed.notify_all();
    return true;
  };
  if (self_test != nullptr) {
    hooks.self_test = [&shared](std::string_view event, std::string_view body) {
      return OnSelfTestEvent(shared, event, body);
    };
  }
  // An empty instance key makes the server refuse every instance request, so a self-test host
  // never opens windows for other starts.
  AppWindowServer server(commands, EmbeddedAssets(), self_test == nullptr ? *key : "", std::move(hooks));

  std::atomic<bool> stop{false};
  const http::Limits limits = AppWindowLimits();
  // Serves on its own thread until stop is set. stop_serving runs after StopBrowsers, so the
  // server still answers while the browsers close.
  std::thread serving([&, l = std::move(listener)]() mutable {
    http::Serve(std::move(l), limits, [&server](const http::Request& r) { return server.Handle(r); },
                {[&stop] { return !stop.load(); }, [&stop] { return stop.load(); }});
  });
  const auto stop_serving = [&] {
    stop = true;
    serving.join();
  };

  AppLaunch launch;
  launch.profile_dir = data_dir / "navigateur";
  launch.port = *port;
  launch.width = settings::kWindowWidth;
  launch.height = settings::kWindowHeight;
  std::string warning;
  ReadLaunchTestSettings(launch, warning);
  if (!warning.empty()) std::cerr << warning;
  // The instance file is written only once the server is listening, so a second start that finds
  // it can reach this host.
  if (self_test == nullptr) {
    const platform::IoError written = WriteAppInstance(instance_file, AppInstance{*port, *key});
    if (!written.ok()) std::cerr << "Fichier d'instance impossible à écrire : " << written.text << "\n";
  }

  try {
    // The first browser is started outside the retry handling, so its failure propagates; later
    // windows only log a failure.
    StartBrowser(shared, server, *program, launch);
    bool open_window = false;
    while (WaitForEvent(shared, self_test, open_window)) {
      if (!open_window) continue;
      open_window = false;
      try {
        StartBrowser(shared, server, *program, launch);
      } catch (const std::runtime_error& e) {
        // The windows already open stay usable.
        std::cerr << "Nouvelle fenêtre impossible : " << e.what() << "\n";
      }
    }
  } catch (...) {
    StopBrowsers(shared);
    stop_serving();
    if (self_test == nullptr) RemoveAppInstance(instance_file, *key);
    throw;
  }
  // Browsers are stopped first, then the server, then the instance file is removed, but only if it
  // still holds this host's key.
  StopBrowsers(shared);
  stop_serving();
  if (self_test == nullptr) RemoveAppInstance(instance_file, *key);
  // With a self-test, the sequence's verdict is the exit code, whatever the browsers returned.
  if (shared.sequence) return {shared.sequence->exit_code(), false};
  if (shared.browser_failed) {
    // E.g. no display, or a profile it cannot open: never a silent end.
    platform::ShowErrorMessage(std::string(settings::kProductName),
                               "Le navigateur de la fenêtre (" + program->string() +
                                   ") s'est arrêté sur une erreur (code " +
                                   std::to_string(shared.browsers.front()->exit_code) + ").");
    return {1, false};
  }
  return {0, false};
}

}  // namespace veldra
