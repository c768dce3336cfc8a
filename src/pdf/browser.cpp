/*
 * Starts a headless Chromium as a child process, connected through two pipes, and takes it down
 * again with everything it made. Launching creates a private profile folder, sets up the pipes and
 * spawns the browser in a process group of its own. That group lets the ending code kill the
 * helpers along with the browser, and the folder holds its log and temporary files. Ending must
 * come before the folder is removed, and the destructor keeps that order. The exit status is
 * collected once and then remembered.
 */
#include "pdf/browser.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "common/file.h"
#include "common/path.h"

extern char** environ;

namespace quirel::pdf {

namespace {

using namespace std::chrono_literals;

// The browser keeps its own temporary files, sockets among them, inside the
// profile folder, so that removing the folder removes everything it made.
// A socket path has at most 107 bytes; a temporary folder too deep for the
// browser's socket under it gives way to /tmp.
Result<std::string> makeProfileFolder() {
  constexpr size_t kLongestSocketPath = 107;
  // sizeof counts the closing null, which gives 64 here. A temporary folder of 43 bytes is
  // therefore still used (43 + 64 = 107), and one of 44 gives way to /tmp.
  constexpr size_t kBrowserSocketTail =
      sizeof("/quirel-pdf-XXXXXX/org.chromium.Chromium.XXXXXX/SingletonSocket");
  const char* tmp = std::getenv("TMPDIR");
  std::string folder = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
  if (folder.size() + kBrowserSocketTail > kLongestSocketPath) folder = "/tmp";
  // mkdtemp replaces the six X in place, so after the call this string is the name of the folder
  // made.
  std::string pattern = path::join(folder, "quirel-pdf-XXXXXX");
  if (::mkdtemp(pattern.data()) == nullptr) {
    return std::unexpected(systemError("mkdtemp", pattern, errno));
  }
  return pattern;
}

// Our ends of the pipe move above the browser's 3 and 4, so that the
// duplications in the child never overwrite one another.
int moveHigh(int fd) {
  // Picks the lowest free descriptor from 10 up and keeps it close-on-exec, so the child does not
  // inherit it under this number.
  int high = ::fcntl(fd, F_DUPFD_CLOEXEC, 10);
  ::close(fd);
  return high;
}

// The first entry is the program's own name, as argv expects. The user data folder is the profile
// made for this launch, so no other browser session is touched.
std::vector<std::string> browserArguments(const std::string& executable,
                                          const std::string& profile) {
  std::vector<std::string> args = {
      executable,
      "--headless",
      "--remote-debugging-pipe",
      "--user-data-dir=" + profile,
      "--no-first-run",
      "--no-default-browser-check",
      "--disable-gpu",
      "--disable-extensions",
      "--disable-sync",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-default-apps",
      "--mute-audio",
      "--hide-scrollbars",
  };
  // Chromium refuses to start its sandbox as root.
  if (::geteuid() == 0) args.push_back("--no-sandbox");
  args.push_back("about:blank");
  return args;
}

// Ties the two spawn objects to a scope so that every return path frees them. Pass it by
// reference: a copy would destroy the same objects twice.
struct SpawnSetup {
  posix_spawn_file_actions_t actions{};
  posix_spawnattr_t attributes{};
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
};

// The file actions run in the child in the order they are added here. Standard error goes to the
// log that lastErrorLine reads. The log path may be a temporary, because addopen copies it.
void describeChild(SpawnSetup& setup, int commandRead, int messageWrite, const std::string& log) {
  posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&setup.actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&setup.actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  // With the debugging pipe Chromium reads commands from descriptor 3 and writes messages to 4.
  // The duplicates do not carry the close-on-exec flag, so these two survive the exec.
  posix_spawn_file_actions_adddup2(&setup.actions, commandRead, 3);
  posix_spawn_file_actions_adddup2(&setup.actions, messageWrite, 4);
  sigset_t none;
  sigemptyset(&none);
  sigset_t defaults;
  sigemptyset(&defaults);
  // Signals ignored by this process would stay ignored in the browser across the exec, and blocked
  // ones would stay blocked; the set here and the empty mask undo both.
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&defaults, signal);
  posix_spawnattr_setflags(&setup.attributes,
                           POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  // Zero makes the child the leader of a new group whose id is its own pid, which is what end()
  // relies on when it signals -pid_.
  posix_spawnattr_setpgroup(&setup.attributes, 0);
  posix_spawnattr_setsigmask(&setup.attributes, &none);
  posix_spawnattr_setsigdefault(&setup.attributes, &defaults);
}

std::vector<std::string> browserEnvironment(const std::string& profile) {
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    // The inherited TMPDIR is left out and not merely followed by the new one, since with two
    // entries a lookup may find the first.
    if (!std::string_view(*entry).starts_with("TMPDIR=")) env.emplace_back(*entry);
  }
  env.push_back("TMPDIR=" + profile);
  return env;
}

// Builds the null-terminated array that posix_spawn expects. The pointers borrow from the strings,
// which must stay alive and unchanged while the array is in use.
std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> out;
  for (std::string& text : texts) out.push_back(text.data());
  out.push_back(nullptr);
  return out;
}

}  // namespace

Result<std::unique_ptr<Browser>> Browser::launch(const std::string& executable) {
  std::unique_ptr<Browser> browser(new Browser());
  Result<std::string> profile = makeProfileFolder();
  if (!profile) return std::unexpected(profile.error());
  // Stored at once, so that any later failure lets the destructor remove the folder.
  browser->profile_ = *profile;

  int commands[2];
  int messages[2];
  if (::pipe2(commands, O_CLOEXEC) != 0) return std::unexpected(systemError("pipe", "", errno));
  if (::pipe2(messages, O_CLOEXEC) != 0) {
    ::close(commands[0]);
    ::close(commands[1]);
    return std::unexpected(systemError("pipe", "", errno));
  }
  const int commandRead = moveHigh(commands[0]);
  const int messageWrite = moveHigh(messages[1]);
  browser->toBrowser_ = moveHigh(commands[1]);
  browser->fromBrowser_ = moveHigh(messages[0]);
  // Only our two ends become non-blocking. The browser's ends are separate open files and keep
  // their blocking mode.
  for (int fd : {browser->toBrowser_, browser->fromBrowser_}) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  }

  SpawnSetup setup;
  describeChild(setup, commandRead, messageWrite, path::join(*profile, "browser.log"));
  std::vector<std::string> args = browserArguments(executable, *profile);
  std::vector<std::string> env = browserEnvironment(*profile);
  // posix_spawn returns the error number and does not report it through errno. The child's pipe
  // ends are closed here in either case; if ours stayed open, reading would never see the end of
  // the stream after the browser exits.
  int failed = ::posix_spawn(&browser->pid_, executable.c_str(), &setup.actions, &setup.attributes,
                             pointers(args).data(), pointers(env).data());
  ::close(commandRead);
  ::close(messageWrite);
  if (failed != 0) {
    // After a failed spawn the pid has no defined value; -1 keeps end() from signalling some other
    // process.
    browser->pid_ = -1;
    return std::unexpected(systemError("start", executable, failed));
  }
  browser->started_ = std::chrono::steady_clock::now();
  return browser;
}

Browser::~Browser() {
  end(0ms);
  ::close(toBrowser_);
  ::close(fromBrowser_);
  // The overload with an error code is used so that a failed removal does not throw out of the
  // destructor.
  std::error_code ignored;
  if (!profile_.empty()) std::filesystem::remove_all(profile_, ignored);
}

std::chrono::steady_clock::duration Browser::age() const {
  return std::chrono::steady_clock::now() - started_;
}

std::optional<int> Browser::exited() {
  // A child can be waited for only once, so a known status is returned without asking again. It
  // stays available after end() has reset the pid.
  if (status_ || pid_ < 0) return status_;
  int raw = 0;
  if (::waitpid(pid_, &raw, WNOHANG) == pid_) {
    // A death by signal is reported the way shells do it, as 128 plus the signal: SIGKILL, number
    // 9, gives 137.
    status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  }
  return status_;
}

std::string Browser::lastErrorLine() const {
  Result<std::string> log = readFile(path::join(profile_, "browser.log"));
  if (!log) return "";
  std::string_view text = *log;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
    text.remove_suffix(1);
  }
  // Its fatal error, when it logged one, says more than the lines after it.
  size_t start = text.rfind(":FATAL:");
  start = start == std::string_view::npos ? text.rfind('\n') : text.rfind('\n', start);
  // When no newline was found, the text starts at 0, being a single line or having the fatal error
  // on its first line. The cut below then drops whatever follows that line.
  std::string_view line = text.substr(start == std::string_view::npos ? 0 : start + 1);
  line = line.substr(0, line.find('\n'));
  // The browser's own lines start with "[process:thread:time:LEVEL:file(line)] ".
  if (line.starts_with('[')) {
    if (size_t close = line.find("] "); close != std::string_view::npos) {
      // Turns "[12:34:0101/1:FATAL:a.cc(5)] No room" into "No room".
      line.remove_prefix(close + 2);
    }
  }
  return std::string(line);
}

// Waits up to the grace time for the browser to leave by itself, then kills its whole group. With
// a grace of zero it still looks once whether the browser has gone. A second call does nothing.
void Browser::end(std::chrono::milliseconds grace) {
  if (pid_ < 0) return;
  const auto giveUp = std::chrono::steady_clock::now() + grace;
  while (!exited() && std::chrono::steady_clock::now() < giveUp) std::this_thread::sleep_for(10ms);
  // Helpers the browser started stay in its group after it is gone.
  ::kill(-pid_, SIGKILL);
  if (!status_) {
    int raw = 0;
    // Blocks until the killed browser is reaped, and repeats the wait when a signal handler
    // interrupts it.
    while (::waitpid(pid_, &raw, 0) < 0 && errno == EINTR) {
    }
    status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  }
  // Orphaned helpers are reaped by the system; wait a little for them so
  // that none writes into the profile while it is removed.
  const auto reaped = std::chrono::steady_clock::now() + 1s;
  // Signal 0 delivers nothing and only tells whether the group still has a process. The wait ends
  // after one second at the latest.
  while (::kill(-pid_, 0) == 0 && std::chrono::steady_clock::now() < reaped) {
    std::this_thread::sleep_for(5ms);
  }
  pid_ = -1;
}

}  // namespace quirel::pdf
