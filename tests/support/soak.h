#pragma once

// A preview server under a long writing session: many tabs open, one edit
// after another. Shared by the bounded end-to-end test and the long bench.
#include <sys/types.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "raw_client.h"

namespace quirel::test_support {

struct ProcessFigures {
  long rssKiB = 0;
  long threads = 0;
};

// The resident memory and thread count of a running process.
inline ProcessFigures figuresOf(pid_t pid) {
  ProcessFigures figures;
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string key;
  while (status >> key) {
    if (key == "VmRSS:") status >> figures.rssKiB;
    if (key == "Threads:") status >> figures.threads;
  }
  return figures;
}

struct SoakResult {
  ProcessFigures warm;  // after the warm-up edits
  ProcessFigures end;
  int edits = 0;                    // edits made, each seen by every stream
  std::vector<size_t> changesSeen;  // per stream: its change events after the first
  std::string failure;              // what went wrong, empty when nothing did
};

inline size_t changeEvents(const RawClient& stream) {
  size_t count = 0;
  for (size_t at = stream.received.find("data: "); at != std::string::npos;
       at = stream.received.find("data: ", at + 1)) {
    ++count;
  }
  return count;
}

// Opens `streams` event streams on the page at "/" of the server (process
// `pid` on `port`), then calls `edit(n)` for n = 1..edits, each time waiting
// until every stream has had one more change event.
inline SoakResult soak(pid_t pid, int port, const std::function<void(int)>& edit, int edits,
                       int streams, int warmUp) {
  SoakResult result;
  const std::string host = "127.0.0.1:" + std::to_string(port);
  std::vector<std::unique_ptr<RawClient>> tabs;
  for (int i = 0; i < streams; ++i) {
    tabs.push_back(std::make_unique<RawClient>(port));
    tabs.back()->get("/_quirel/events?path=/", host);
    if (!tabs.back()->readUntil("data: ")) {
      result.failure = "stream " + std::to_string(i) + " did not open";
      return result;
    }
  }
  for (int n = 1; n <= edits; ++n) {
    edit(n);
    for (size_t i = 0; i < tabs.size(); ++i) {
      RawClient& tab = *tabs[i];
      while (changeEvents(tab) < static_cast<size_t>(n) + 1) {
        if (!tab.readUntil("data: ", tab.received.rfind("data: ") + 1, std::chrono::seconds(30))) {
          result.failure =
              "edit " + std::to_string(n) + " never reached stream " + std::to_string(i);
          return result;
        }
      }
    }
    result.edits = n;
    if (n == warmUp) result.warm = figuresOf(pid);
  }
  // A second event for one edit would arrive now.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  result.end = figuresOf(pid);
  for (auto& tab : tabs) {
    tab->readUntil("\x01 nothing more", 0, std::chrono::milliseconds(50));
    result.changesSeen.push_back(changeEvents(*tab) - 1);
  }
  return result;
}

}  // namespace quirel::test_support
