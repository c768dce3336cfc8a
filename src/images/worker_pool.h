#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace quirel::images {

// A fixed upper number of threads working off one queue. Threads start as
// work arrives, up to the limit, so a few jobs never start many threads.
class WorkerPool {
 public:
  explicit WorkerPool(size_t maxThreads);
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;
  ~WorkerPool();  // waits for every job

  void submit(std::function<void()> job);

  // Blocks until every job submitted so far has ended.
  void wait();

 private:
  void work();

  size_t maxThreads_;
  std::mutex mutex_;
  std::condition_variable jobReady_;
  std::condition_variable allDone_;
  std::deque<std::function<void()>> queue_;
  size_t idle_ = 0;
  size_t unfinished_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace quirel::images
