#pragma once

#include <httplib.h>

#include <condition_variable>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace quirel::serve {

// One thread per connection, up to a limit. An event stream holds its
// connection for as long as the tab is open, so a fixed pool would let a few
// tabs, or one client that stopped reading, hold up every other request.
// Past the limit new connections wait in the listening queue.
class ConnectionThreads : public httplib::TaskQueue {
 public:
  explicit ConnectionThreads(size_t limit);
  ~ConnectionThreads() override;

  void enqueue(std::function<void()> task) override;
  void shutdown() override;

 private:
  struct Worker {
    std::thread thread;
    bool done = false;
  };
  void reapFinished(std::unique_lock<std::mutex>& guard);

  const size_t limit_;
  std::mutex lock_;
  std::condition_variable finished_;
  std::list<Worker> workers_;
  size_t running_ = 0;
};

}  // namespace quirel::serve
