#pragma once

#include <httplib.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace quirel::serve {

// One thread per connection, up to a limit. An event stream holds its
// connection for as long as the tab is open, so a fixed pool would let a few
// tabs, or one client that stopped reading, hold up every other request.
//
// The accept loop only hands the connection over: a manager thread starts
// workers when connections wait and joins the ones that ended, so a burst of
// connections (a browser restoring its tabs) is accepted as fast as it comes.
// Past the limit, connections wait here for a worker to come free.
class ConnectionThreads : public httplib::TaskQueue {
 public:
  explicit ConnectionThreads(size_t limit);
  ~ConnectionThreads() override;

  void enqueue(std::function<void()> task) override;
  void shutdown() override;

 private:
  void work();
  void manage();
  bool wantsWorker() const;
  void joinEnded(std::unique_lock<std::mutex>& guard);

  const size_t limit_;
  std::mutex lock_;
  std::condition_variable taskReady_;
  std::condition_variable managerWanted_;
  std::deque<std::function<void()>> tasks_;
  std::map<std::thread::id, std::thread> workers_;
  std::vector<std::thread::id> ended_;
  size_t idle_ = 0;
  bool stopping_ = false;
  std::thread manager_;
};

}  // namespace quirel::serve
