#pragma once
// The server's connections: one poll loop reads every request head and body
// (so an idle or trickling peer costs a descriptor and a buffer, never a
// thread), a few workers build the answers, and whatever a worker could not
// write at once goes back to the poll loop.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/socket.h"
#include "wifi/runtime.h"

namespace veldra::wifi {

// The loops started by StartServer; each runs until its epoch is over.
struct ServerThreads {
  struct Loop {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> finished;
  };
  std::mutex start_mutex;  // one start at a time
  std::mutex loops_mutex;
  std::vector<Loop> loops;
  std::atomic<std::uint64_t> epoch{0};
  std::atomic<bool> shutdown{false};

  void JoinFinished() {
    std::lock_guard<std::mutex> hold(loops_mutex);
    for (auto it = loops.begin(); it != loops.end();) {
      if (it->finished->load()) {
        it->thread.join();
        it = loops.erase(it);
      } else {
        ++it;
      }
    }
  }
  void JoinAll() {
    std::vector<Loop> all;
    {
      std::lock_guard<std::mutex> hold(loops_mutex);
      all.swap(loops);
    }
    for (auto& l : all) l.thread.join();
  }
};

// Serves connections from `listener` while the runtime is running with this
// epoch, then closes the listener, finishes the connections it holds and
// returns (at once when the runtime shuts down).
void RunConnectionLoop(WifiRuntime& rt, platform::Socket listener, platform::WakePipe wake, std::uint64_t epoch);

}  // namespace veldra::wifi
