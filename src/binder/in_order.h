#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "common/error.h"
#include "log/log.h"

namespace quirel::binder {

// How many threads a bind uses: `jobs` when set, else one per core.
inline unsigned workerCount(unsigned jobs) {
  return jobs > 0 ? jobs : std::max(1u, std::thread::hardware_concurrency());
}

// Makes the items 0 .. count-1 on up to `jobs` threads and hands each one
// to `take` on the calling thread, in order, its log lines written just
// before it: the run reads and writes as a serial one does. The first take
// that fails ends the run, and items made after it are dropped unread.
// Workers stay at most a few items ahead of `take`, so that finished items
// waiting their turn do not pile up.
template <class Item, class Make, class Take>
Status inOrder(std::size_t count, unsigned jobs, Make make, Take take) {
  if (jobs <= 1 || count <= 1) {
    for (std::size_t i = 0; i < count; ++i) {
      if (Status taken = take(i, make(i)); !taken) return taken;
    }
    return {};
  }
  const std::size_t ahead = 2 * static_cast<std::size_t>(jobs);
  std::mutex mutex;
  std::condition_variable madeOne;
  std::condition_variable tookOne;
  std::vector<std::optional<Item>> made(count);
  const std::unique_ptr<log::HeldLines[]> lines(new log::HeldLines[count]);
  std::size_t nextToMake = 0;
  std::size_t nextToTake = 0;
  bool stopping = false;

  auto work = [&] {
    std::unique_lock lock(mutex);
    for (;;) {
      tookOne.wait(
          lock, [&] { return stopping || nextToMake >= count || nextToMake < nextToTake + ahead; });
      if (stopping || nextToMake >= count) return;
      const std::size_t i = nextToMake++;
      lock.unlock();
      std::optional<Item> item;
      {
        log::Holding holding(&lines[i]);
        item.emplace(make(i));
      }
      lock.lock();
      made[i] = std::move(item);
      madeOne.notify_all();
    }
  };
  std::vector<std::jthread> workers;
  const std::size_t threads = std::min<std::size_t>(jobs, count);
  for (std::size_t t = 0; t < threads; ++t) workers.emplace_back(work);

  Status result;
  for (std::size_t i = 0; i < count && result; ++i) {
    std::optional<Item> item;
    {
      std::unique_lock lock(mutex);
      madeOne.wait(lock, [&] { return made[i].has_value(); });
      item = std::move(made[i]);
      made[i].reset();
      nextToTake = i + 1;
    }
    tookOne.notify_all();
    lines[i].release();
    result = take(i, std::move(*item));
  }
  {
    std::lock_guard lock(mutex);
    stopping = true;
  }
  tookOne.notify_all();
  return result;
}

}  // namespace quirel::binder
