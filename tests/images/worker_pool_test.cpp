/*
 * Checks that WorkerPool runs every job on a limited number of threads, and that a job that throws
 * is logged without stopping the rest. Jobs report through variables declared before the pool, so
 * these outlive its threads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>

#include "images/worker_pool.h"
#include "log/log.h"

namespace quirel::images {
namespace {

// Many jobs share a few threads: the number of images must not decide the
// number of threads.
TEST(WorkerPool, RunsEveryJobOnAtMostItsThreads) {
  std::mutex mutex;
  std::set<std::thread::id> threads;
  std::atomic<int> running{0}, mostAtOnce{0}, done{0};
  {
    WorkerPool pool(3);
    for (int i = 0; i < 200; ++i) {
      pool.submit([&] {
        const int now = ++running;
        int seen = mostAtOnce.load();
        // Raises the maximum without losing a higher one from another thread: a failed exchange
        // reloads seen, and the loop ends once seen is at least now.
        while (now > seen && !mostAtOnce.compare_exchange_weak(seen, now)) {
        }
        // Keeps jobs running long enough to overlap.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        {
          std::lock_guard lock(mutex);
          threads.insert(std::this_thread::get_id());
        }
        --running;
        ++done;
      });
    }
    pool.wait();
    EXPECT_EQ(done.load(), 200);
    // Jobs submitted after a wait run too.
    pool.submit([&] { ++done; });
  }
  // No wait() follows the last job, so the pool's destructor must have finished it.
  EXPECT_EQ(done.load(), 201);
  EXPECT_LE(threads.size(), 3u);
  EXPECT_LE(mostAtOnce.load(), 3);
  EXPECT_GE(mostAtOnce.load(), 2) << "jobs should overlap";
}

TEST(WorkerPool, AThrowingJobDoesNotStopTheOthers) {
  std::string logged;
  log::captureForTesting(&logged);
  std::atomic<int> done{0};
  WorkerPool pool(2);
  pool.submit([] { throw std::runtime_error("broken image"); });
  for (int i = 0; i < 5; ++i) pool.submit([&] { ++done; });
  pool.wait();
  log::resetForTesting();
  EXPECT_EQ(done.load(), 5);
  EXPECT_NE(logged.find("err=\"broken image\""), std::string::npos) << logged;
}

}  // namespace
}  // namespace quirel::images
