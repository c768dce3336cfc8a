/*
 * Runs submitted jobs on threads started on demand, all taking from one queue under one mutex.
 * unfinished_ covers queued and running jobs and is what wait() watches; idle_ tells submit
 * whether a waiting thread can take the job.
 */
#include "images/worker_pool.h"

#include <exception>

#include "log/log.h"

namespace quirel::images {

// With a limit of 0 no thread would ever start and wait() would block forever.
WorkerPool::WorkerPool(size_t maxThreads) : maxThreads_(maxThreads == 0 ? 1 : maxThreads) {}

WorkerPool::~WorkerPool() {
  wait();
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  jobReady_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void WorkerPool::submit(std::function<void()> job) {
  // The HeldLines captured below is a plain pointer, so it has to outlive the job.
  bool startThread = false;
  // A job reports where the thread that asked for it reports.
  auto reported = [job = std::move(job), lines = log::heldHere()] {
    log::Holding holding(lines);
    job();
  };
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(reported));
    ++unfinished_;
    startThread = idle_ == 0 && threads_.size() < maxThreads_;
    if (startThread) threads_.emplace_back([this] { work(); });
  }
  // A new thread needs no signal: it checks the queue before it sleeps.
  if (!startThread) jobReady_.notify_one();
}

// Must not be called from inside a job, which is itself still unfinished.
void WorkerPool::wait() {
  std::unique_lock lock(mutex_);
  allDone_.wait(lock, [this] { return unfinished_ == 0; });
}

void WorkerPool::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    ++idle_;
    jobReady_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    --idle_;
    // Reached with an empty queue only when stopping; queued jobs are still run first.
    if (queue_.empty()) return;
    std::function<void()> job = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    // A job that throws must not take the process down with it.
    try {
      job();
    } catch (const std::exception& e) {
      log::error("image task failed", {{"err", e.what()}});
    } catch (...) {
      log::error("image task failed");
    }
    // Destroys the job's captures outside the lock and before it counts as finished, so they are
    // gone when wait() returns.
    job = nullptr;
    lock.lock();
    if (--unfinished_ == 0) allDone_.notify_all();
  }
}

}  // namespace quirel::images
