/*
 * Turns inotify events on folders into the list of paths a caller asked about. watchPaths sets up
 * the folders and the names that matter in each, and waitForChanges polls, drains the queue and
 * matches events against them. The watcher's map from watch descriptor to folder links the two, so
 * it has to agree with the kernel's watches. A set gathers the paths, which makes the result
 * sorted and free of duplicates.
 */
#include "serve/watch.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <set>
#include <utility>

#include "common/file.h"
#include "common/path.h"
#include "log/log.h"

namespace quirel::serve {

namespace {

constexpr uint32_t kEvents =
    IN_CLOSE_WRITE | IN_MODIFY | IN_CREATE | IN_DELETE | IN_MOVED_TO | IN_MOVED_FROM;

// A bare name such as "a.md" has no folder part and is watched through ".".
std::string folderOf(const std::string& file) {
  std::string folder(path::dirName(file));
  return folder.empty() ? "." : folder;
}

// The paths an event names: the file watched under that name, or any name
// in a folder watched whole. A lost queue names everything.
void collect(const Watcher& watcher, const inotify_event& event, std::set<std::string>& out) {
  // After an overflow there is no telling which events were dropped, so reporting too much is the
  // only way to miss nothing.
  if (event.mask & IN_Q_OVERFLOW) {
    for (const auto& [wd, folder] : watcher.folders) {
      for (const auto& [name, given] : folder.files) out.insert(given);
      if (folder.whole) out.insert(folder.path);
    }
    return;
  }
  auto found = watcher.folders.find(event.wd);
  // Events still queued for a watch since removed find no folder here, and an event without a name
  // concerns the folder itself.
  if (found == watcher.folders.end() || event.len == 0) return;
  const WatchedFolder& folder = found->second;
  std::string name(event.name);
  if (auto file = folder.files.find(name); file != folder.files.end()) out.insert(file->second);
  if (folder.whole) out.insert(path::join(folder.path, name));
}

// Reads what the queue holds now; false when it could not be read.
bool drain(const Watcher& watcher, std::set<std::string>& out) {
  // Aligned because the records are read in place through an inotify_event pointer.
  alignas(inotify_event) char buffer[16384];
  for (;;) {
    ssize_t got = ::read(watcher.fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    // EAGAIN is the normal end: the descriptor does not block, so it means the queue is empty.
    if (got < 0) return errno == EAGAIN;
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      collect(watcher, *event, out);
      // Records vary in size: len counts the name and its padding after the fixed header.
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
}

enum class Ready { Events, Stop, Timeout };

Ready waitReady(int watchFd, int stopFd, int timeoutMs) {
  pollfd fds[2] = {{watchFd, POLLIN, 0}, {stopFd, POLLIN, 0}};
  for (;;) {
    int n = ::poll(fds, stopFd >= 0 ? 2 : 1, timeoutMs);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Ready::Timeout;
    // Stop is tested first, so a steady stream of file events cannot delay it.
    if (stopFd >= 0 && fds[1].revents) return Ready::Stop;
    return Ready::Events;
  }
}

}  // namespace

// The source is left with -1, so its destructor does not close the descriptor now owned here.
Watcher::Watcher(Watcher&& other) noexcept
    : fd(std::exchange(other.fd, -1)), folders(std::move(other.folders)) {}

// The old descriptor goes to the other watcher, whose destructor closes it.
Watcher& Watcher::operator=(Watcher&& other) noexcept {
  std::swap(fd, other.fd);
  std::swap(folders, other.folders);
  return *this;
}

Watcher::~Watcher() {
  if (fd >= 0) ::close(fd);
}

Result<Watcher> openWatcher() {
  Watcher watcher;
  watcher.fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (watcher.fd < 0) return std::unexpected(systemError("inotify_init1", "", errno));
  return watcher;
}

void watchPaths(Watcher& watcher, const std::vector<std::string>& files,
                const std::vector<std::string>& folders) {
  std::unordered_map<int, WatchedFolder> wanted;
  auto add = [&](const std::string& folder) -> WatchedFolder* {
    // Adding a folder that is already watched returns its existing descriptor, so calling this
    // before every wait is harmless, and two spellings of one folder share an entry.
    int wd = ::inotify_add_watch(watcher.fd, folder.c_str(), kEvents);
    if (wd < 0) {
      log::debug("not watching",
                 {{"folder", folder}, {"err", systemError("watch", folder, errno)}});
      return nullptr;
    }
    WatchedFolder& entry = wanted[wd];
    if (entry.path.empty()) entry.path = folder;
    return &entry;
  };
  for (const std::string& file : files) {
    if (WatchedFolder* entry = add(folderOf(file))) {
      entry->files.emplace(std::string(path::baseName(file)), file);
    }
  }
  for (const std::string& folder : folders) {
    if (WatchedFolder* entry = add(folder)) entry->whole = true;
  }
  // Old watches go only after the new ones are in place, so a folder in both sets is watched
  // without a gap.
  for (const auto& [wd, folder] : watcher.folders) {
    if (!wanted.contains(wd)) ::inotify_rm_watch(watcher.fd, wd);
  }
  watcher.folders = std::move(wanted);
}

Changes waitForChanges(Watcher& watcher, int stopFd, std::chrono::milliseconds quiet,
                       std::optional<std::chrono::milliseconds> within) {
  std::set<std::string> changed;
  const int first = within ? static_cast<int>(within->count()) : -1;
  for (;;) {
    // Until a path that counts has changed, the first timeout applies, where -1 waits without
    // limit. Then each wait lasts quiet: with 20 ms, events at 0 and 15 ms come back together at
    // about 35 ms.
    const int timeout = changed.empty() ? first : static_cast<int>(quiet.count());
    Ready ready = waitReady(watcher.fd, stopFd, timeout);
    // Paths gathered so far are dropped, as the caller is about to end.
    if (ready == Ready::Stop) return Changes{{}, true};
    if (ready == Ready::Timeout) break;
    if (!drain(watcher, changed)) {
      log::error("file events could not be read", {{"err", systemError("read", "", errno)}});
      return Changes{{}, true};
    }
  }
  return Changes{{changed.begin(), changed.end()}, false};
}

}  // namespace quirel::serve
