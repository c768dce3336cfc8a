#include "connection_threads.h"

#include <vector>

namespace quirel::serve {

ConnectionThreads::ConnectionThreads(size_t limit) : limit_(limit) {}

ConnectionThreads::~ConnectionThreads() {
  shutdown();
}

void ConnectionThreads::reapFinished(std::unique_lock<std::mutex>& guard) {
  std::vector<std::thread> ended;
  for (auto it = workers_.begin(); it != workers_.end();) {
    if (it->done) {
      ended.push_back(std::move(it->thread));
      it = workers_.erase(it);
    } else {
      ++it;
    }
  }
  guard.unlock();
  for (std::thread& thread : ended) thread.join();
  guard.lock();
}

void ConnectionThreads::enqueue(std::function<void()> task) {
  std::unique_lock guard(lock_);
  reapFinished(guard);
  finished_.wait(guard, [&] { return running_ < limit_; });
  ++running_;
  Worker& worker = workers_.emplace_back();
  worker.thread = std::thread([this, &worker, task = std::move(task)] {
    task();
    std::lock_guard done(lock_);
    worker.done = true;
    --running_;
    finished_.notify_all();
  });
}

void ConnectionThreads::shutdown() {
  std::unique_lock guard(lock_);
  finished_.wait(guard, [&] { return running_ == 0; });
  reapFinished(guard);
}

}  // namespace quirel::serve
