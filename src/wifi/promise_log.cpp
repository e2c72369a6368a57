#include "wifi/promise_log.h"

#include "platform/file_append.h"

namespace veldra::wifi {

std::string LogHeader(std::uint64_t generation) {
  return "{\"journal\":" + std::to_string(generation) + "}\n";
}

bool PromiseLog::open() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return !path_.empty();
}

std::filesystem::path PromiseLog::path() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return path_;
}

std::uint64_t PromiseLog::generation() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return generation_;
}

std::uint64_t PromiseLog::bytes() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return file_bytes_ + pending_.size();
}

void PromiseLog::Use(const std::filesystem::path& path, std::uint64_t generation, std::uint64_t size) {
  std::unique_lock<std::mutex> hold(mutex_);
  // A batch being written goes to the log it was taken for.
  changed_.wait(hold, [&] { return !syncing_; });
  path_ = path;
  generation_ = generation;
  file_bytes_ = size;
  pending_.clear();
  undo_.clear();
  durable_ = appended_;
  changed_.notify_all();
}

void PromiseLog::Close() {
  std::unique_lock<std::mutex> hold(mutex_);
  changed_.wait(hold, [&] { return !syncing_; });
  path_.clear();
  pending_.clear();
  undo_.clear();
  durable_ = appended_;
  changed_.notify_all();
}

std::uint64_t PromiseLog::Append(const std::string& record, std::function<void()> undo) {
  std::lock_guard<std::mutex> hold(mutex_);
  if (path_.empty()) return 0;
  pending_ += record;
  pending_ += '\n';
  ++appended_;
  undo_.emplace_back(appended_, std::move(undo));
  return appended_;
}

std::string PromiseLog::WaitDurable(std::uint64_t seq, std::mutex& state_lock) {
  if (seq == 0) return {};
  std::unique_lock<std::mutex> hold(mutex_);
  for (;;) {
    if (durable_ >= seq) return {};
    if (failed_ >= seq) return failure_;
    if (!syncing_ && !undoing_) break;
    changed_.wait(hold);
  }
  // This waiter writes and syncs every record appended so far, for all.
  std::string batch;
  batch.swap(pending_);
  const std::uint64_t covers = appended_;
  const std::filesystem::path path = path_;
  syncing_ = true;
  hold.unlock();
  std::uint64_t size_before = 0;
  const platform::IoError written = platform::AppendToFile(path, batch, &size_before);
  hold.lock();
  syncing_ = false;
  if (written.ok()) {
    file_bytes_ += batch.size();
    durable_ = std::max(durable_, covers);
    while (!undo_.empty() && undo_.front().first <= durable_) undo_.pop_front();
    changed_.notify_all();
    return durable_ >= seq ? std::string() : failure_;  // still under the lock
  }
  // Nobody else writes while the changes are taken back: a later batch on
  // disk behind a missing one would be replayed without it.
  undoing_ = true;
  changed_.notify_all();
  hold.unlock();
  {
    std::lock_guard<std::mutex> state(state_lock);
    hold.lock();
    if (durable_ < covers) {
      // Newest first, this batch and whatever was appended behind it.
      while (!undo_.empty() && undo_.back().first > durable_) {
        if (undo_.back().second) undo_.back().second();
        undo_.pop_back();
      }
      pending_.clear();
      failed_ = appended_;
      failure_ = written.text.empty() ? std::string("erreur d'écriture") : written.text;
    }
    undoing_ = false;
    changed_.notify_all();
    std::string result = durable_ >= seq ? std::string() : failure_;
    hold.unlock();
    return result;
  }
}

}  // namespace veldra::wifi
