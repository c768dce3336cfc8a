#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// The pages the preview server hands out, shared between the thread that
// renders and the threads that answer requests.
namespace quirel::serve {

struct ServedPage {
  std::string source;  // the page as written
  std::vector<std::string> warnings;
  std::string body;  // with the reload script and the warnings banner
  int status = 200;
  uint64_t version = 0;
};

struct Site {
  std::mutex lock;
  std::condition_variable changed;
  std::map<std::string, std::shared_ptr<const ServedPage>> pages;  // by URL path
  uint64_t lastVersion = 0;
  bool closed = false;
};

// What a page is now: the page as written (or an error page) and its status.
struct PageUpdate {
  std::string urlPath;
  std::string page;
  int status = 200;
  std::vector<std::string> warnings;  // of the run that made the page
};

// Replaces the pages whose text or warnings changed, each with a new version, and wakes
// the event streams. Returns how many changed.
size_t publish(Site& site, const std::vector<PageUpdate>& updates);

std::shared_ptr<const ServedPage> findPage(Site& site, const std::string& urlPath);

// The version of the page at `urlPath` once it differs from `seen`, or after
// `timeout` whatever it is (0 for a path with no page); nothing once the
// site is closed.
std::optional<uint64_t> waitForVersion(Site& site, const std::string& urlPath, uint64_t seen,
                                       std::chrono::milliseconds timeout);

void closeSite(Site& site);

}  // namespace quirel::serve
