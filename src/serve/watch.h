#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/error.h"

// Change events for a set of files and folders, from the kernel. Editors save
// by writing in place or by renaming a new file over the old one, so the
// folder of every file is watched and its events are matched by name.
namespace quirel::serve {

struct WatchedFolder {
  std::string path;
  std::map<std::string, std::string> files;  // name in the folder -> path as given
  bool whole = false;                        // every name in it counts
};

struct Watcher {
  int fd = -1;
  std::unordered_map<int, WatchedFolder> folders;  // by watch descriptor

  Watcher() = default;
  Watcher(Watcher&& other) noexcept;
  Watcher& operator=(Watcher&& other) noexcept;
  ~Watcher();
};

struct Changes {
  std::vector<std::string> paths;  // sorted, each once
  bool stop = false;               // the stop descriptor became readable
};

Result<Watcher> openWatcher();

// Watches exactly these files (by name in their folder) and folders (every
// name in them) from now on. Folders that do not exist are left out.
void watchPaths(Watcher& watcher, const std::vector<std::string>& files,
                const std::vector<std::string>& folders);

// Blocks until a watched path changes or `stopFd` becomes readable; after the
// first change keeps collecting until nothing has changed for `quiet`, so that
// the writes of one save come back together. With `within`, no change in that
// time gives an empty list.
Changes waitForChanges(Watcher& watcher, int stopFd, std::chrono::milliseconds quiet,
                       std::optional<std::chrono::milliseconds> within = std::nullopt);

}  // namespace quirel::serve
