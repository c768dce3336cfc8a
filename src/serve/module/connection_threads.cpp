#include "connection_threads.h"

#include <chrono>

namespace quirel::serve {

namespace {

// A few workers always wait idle, so that a page load with every other
// worker held by an event stream does not wait for a thread to start. Others
// that found nothing to do for a while end.
constexpr size_t kSpare = 2;
constexpr auto kIdleEnd = std::chrono::seconds(30);

}  // namespace

ConnectionThreads::ConnectionThreads(size_t limit)
    : limit_(limit), manager_([this] { manage(); }) {}

ConnectionThreads::~ConnectionThreads() {
  shutdown();
}

void ConnectionThreads::enqueue(std::function<void()> task) {
  {
    std::lock_guard guard(lock_);
    tasks_.push_back(std::move(task));
  }
  taskReady_.notify_one();
  managerWanted_.notify_one();
}

bool ConnectionThreads::wantsWorker() const {
  const size_t wanted = tasks_.size() + (stopping_ ? 0 : kSpare);
  return wanted > idle_ && workers_.size() < limit_;
}

void ConnectionThreads::work() {
  std::unique_lock guard(lock_);
  for (;;) {
    const bool woken =
        taskReady_.wait_for(guard, kIdleEnd, [&] { return !tasks_.empty() || stopping_; });
    if (tasks_.empty() && (stopping_ || (!woken && idle_ > kSpare))) break;
    if (tasks_.empty()) continue;
    std::function<void()> task = std::move(tasks_.front());
    tasks_.pop_front();
    --idle_;
    guard.unlock();
    task();
    task = nullptr;
    guard.lock();
    ++idle_;
  }
  --idle_;
  ended_.push_back(std::this_thread::get_id());
  managerWanted_.notify_one();
}

void ConnectionThreads::joinEnded(std::unique_lock<std::mutex>& guard) {
  std::vector<std::thread> finished;
  for (std::thread::id id : ended_) {
    auto found = workers_.find(id);
    finished.push_back(std::move(found->second));
    workers_.erase(found);
  }
  ended_.clear();
  guard.unlock();
  for (std::thread& thread : finished) thread.join();
  guard.lock();
}

void ConnectionThreads::manage() {
  std::unique_lock guard(lock_);
  for (;;) {
    managerWanted_.wait(
        guard, [&] { return (stopping_ && workers_.empty()) || !ended_.empty() || wantsWorker(); });
    joinEnded(guard);
    // Connections accepted before the stop are still answered.
    while (wantsWorker()) {
      ++idle_;
      std::thread worker([this] { work(); });
      workers_.emplace(worker.get_id(), std::move(worker));
    }
    if (stopping_ && workers_.empty() && tasks_.empty()) return;
  }
}

void ConnectionThreads::shutdown() {
  {
    std::lock_guard guard(lock_);
    if (stopping_) return;
    stopping_ = true;
  }
  taskReady_.notify_all();
  managerWanted_.notify_all();
  manager_.join();
}

}  // namespace quirel::serve
