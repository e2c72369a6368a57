#pragma once
// The append-only log of what 200 answers promise (queued writes with their
// operation identifiers, first accesses, consumed invitations), one JSON
// object a line after a header line {"journal":N}. A change is applied in
// memory and appended under the state lock; its answer waits, without that
// lock, for the fsync that covers it. Concurrent writers share one fsync: the
// first waiter writes and syncs everything appended so far, the others wait
// for it. The state file names the first log generation it does not hold, so
// a log already folded into it is never replayed.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>

namespace veldra::wifi {

class PromiseLog {
 public:
  // Under the state lock. Whether a log file is in use; without one nothing
  // is kept and Append answers 0.
  bool open() const;
  std::filesystem::path path() const;
  std::uint64_t generation() const;
  // Bytes in the file and waiting to be written.
  std::uint64_t bytes() const;

  // From now on appends go to this existing log, `size` bytes long: one
  // continued at start (its torn tail cut), or a new one after the state
  // file took in everything appended so far, which then counts as on disk.
  // Waits for a sync in flight first.
  void Use(const std::filesystem::path& path, std::uint64_t generation, std::uint64_t size);

  // Queues one record (without its newline); `undo` takes the change back
  // out of memory should it never reach the disk. Returns its sequence number.
  std::uint64_t Append(const std::string& record, std::function<void()> undo);

  // Without the state lock: "" once the record is on disk; otherwise the
  // failure, the change and every later one still pending having been undone
  // (under `state_lock`, taken here).
  std::string WaitDurable(std::uint64_t seq, std::mutex& state_lock);

  // Clears everything (no file); for a folder without a root.
  void Close();

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::filesystem::path path_;
  std::uint64_t generation_ = 0;
  std::uint64_t file_bytes_ = 0;
  std::string pending_;
  std::uint64_t appended_ = 0;  // last sequence number handed out
  std::uint64_t durable_ = 0;   // every record up to this one is on disk
  std::uint64_t failed_ = 0;    // records up to this one were refused
  std::string failure_;
  bool syncing_ = false;  // a writer is writing and syncing outside the lock
  bool undoing_ = false;  // a failed sync is being taken back
  std::deque<std::pair<std::uint64_t, std::function<void()>>> undo_;
};

// The header line of a log of this generation, newline included.
std::string LogHeader(std::uint64_t generation);

}  // namespace veldra::wifi
