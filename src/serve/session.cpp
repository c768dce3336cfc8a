#include "serve/session.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "common/file.h"
#include "common/path.h"
#include "log/log.h"
#include "render/output_file.h"
#include "serve/live_reload.h"
#include "serve/watch.h"

extern char** environ;

namespace quirel::serve {

namespace {

// Long enough to take an editor's truncate-then-write as one save.
constexpr std::chrono::milliseconds kQuiet{20};
// How long a known input that went missing is waited for before its page
// shows the error: some editors save by deleting the file and writing a new
// one, which the file events show as two changes apart.
constexpr std::chrono::milliseconds kRecreated{250};

int stopWrite = -1;

void onStopSignal(int) {
  const char byte = 1;
  [[maybe_unused]] ssize_t ignored = ::write(stopWrite, &byte, 1);
}

// Ctrl+C and termination become a byte on a pipe that the loops wait on
// beside the file events, so they end cleanly whichever thread the signal
// lands on.
struct StopSignals {
  int pipe[2] = {-1, -1};
  struct sigaction previousInt {
  }, previousTerm{};

  StopSignals() {
    if (::pipe2(pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    stopWrite = pipe[1];
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, &previousInt);
    ::sigaction(SIGTERM, &action, &previousTerm);
  }
  ~StopSignals() {
    ::sigaction(SIGINT, &previousInt, nullptr);
    ::sigaction(SIGTERM, &previousTerm, nullptr);
    stopWrite = -1;
    for (int fd : pipe) {
      if (fd >= 0) ::close(fd);
    }
  }
  int fd() const { return pipe[0]; }
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;
};

std::string millis(std::chrono::milliseconds took) {
  return std::to_string(took.count()) + " ms";
}

void logFailure(const BuiltPage& page) {
  log::error("failed to render", {{"file", page.source}, {"err", *page.error}});
}

void writePages(const std::vector<BuiltPage>& pages, const PageWriter& write) {
  for (const BuiltPage& page : pages) {
    if (page.error) {
      logFailure(page);
    } else if (Status written = write(page.path, page.text); !written) {
      log::error("failed to write file", {{"err", written.error()}});
    } else {
      log::info("rendered to " + page.path + " in " + millis(page.took));
    }
  }
}

bool anyMissing(const Project& project, const std::vector<std::string>& paths) {
  return std::ranges::any_of(paths, [&](const std::string& path) {
    return project.contents.contains(path) && ::access(path.c_str(), F_OK) != 0;
  });
}

// Waits for changes and hands each batch of rebuilt pages on, until stopped.
Status followChanges(Project& project, int stopFd,
                     const std::function<void(const std::vector<BuiltPage>&)>& handOn) {
  auto watcher = openWatcher();
  if (!watcher) {
    log::error("cannot watch files", {{"err", watcher.error()}});
    return std::unexpected(watcher.error());
  }
  // What was saved between the first build and the watch being set is
  // found by its bytes.
  WatchList first = inputsOf(project);
  watchPaths(*watcher, first.files, first.folders);
  if (auto pages = rebuild(project, buildInputs(project)); !pages.empty()) handOn(pages);
  for (;;) {
    WatchList inputs = inputsOf(project);
    watchPaths(*watcher, inputs.files, inputs.folders);
    Changes changes = waitForChanges(*watcher, stopFd, kQuiet);
    if (!changes.stop && anyMissing(project, changes.paths)) {
      Changes more = waitForChanges(*watcher, stopFd, kQuiet, kRecreated);
      changes.stop = more.stop;
      changes.paths.insert(changes.paths.end(), more.paths.begin(), more.paths.end());
    }
    if (changes.stop) return {};
    std::vector<BuiltPage> pages = rebuild(project, changes.paths);
    if (!pages.empty()) handOn(pages);
  }
}

std::string urlPathOf(const Project& project, const BuiltPage& page, bool& primary) {
  primary = page.path == render::OutputPath(project.config, project.documents.front()) ||
            project.kind == ProjectKind::Documents;
  return "/" + std::string(path::baseName(page.path));
}

// One line per render run: a whole collection is one run, whatever number
// of pages it makes.
void logRendered(const std::vector<BuiltPage>& pages) {
  for (size_t first = 0; first < pages.size();) {
    size_t end = first + 1;
    while (end < pages.size() && pages[end].source == pages[first].source) ++end;
    const size_t made = static_cast<size_t>(std::count_if(
        pages.begin() + first, pages.begin() + end, [](const BuiltPage& p) { return !p.error; }));
    if (made > 0) {
      std::string line = "rendered " + pages[first].source;
      if (made > 1) line += " (" + std::to_string(made) + " pages)";
      log::info(line + " in " + millis(pages[first].took));
    }
    first = end;
  }
}

void publishPages(Site& site, const Project& project, const std::vector<BuiltPage>& pages) {
  logRendered(pages);
  std::vector<PageUpdate> updates;
  for (const BuiltPage& page : pages) {
    PageUpdate update;
    if (page.error) {
      logFailure(page);
      update.page = errorPage(page.source, page.error->message);
      update.status = 500;
    } else {
      update.page = page.text;
      update.warnings = page.warnings;
    }
    bool primary = false;
    update.urlPath = urlPathOf(project, page, primary);
    updates.push_back(update);
    if (primary) {
      update.urlPath = "/";
      updates.push_back(std::move(update));
    }
  }
  publish(site, updates);
}

// The browser's own chatter goes nowhere: on the terminal it would land in
// the middle of the log's lines. Its failure is told from its exit status.
void openInBrowser(const std::string& url) {
  pid_t child = 0;
  const char* argv[] = {"xdg-open", url.c_str(), nullptr};
  posix_spawn_file_actions_t quiet;
  ::posix_spawn_file_actions_init(&quiet);
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    ::posix_spawn_file_actions_addopen(&quiet, fd, "/dev/null", O_RDWR, 0);
  }
  int failed =
      ::posix_spawnp(&child, "xdg-open", &quiet, nullptr, const_cast<char**>(argv), environ);
  ::posix_spawn_file_actions_destroy(&quiet);
  if (failed) {
    log::warn("could not open a browser", {{"err", systemError("xdg-open", url, failed)}});
    return;
  }
  // Reaped when it ends, so it leaves no zombie behind; it usually hands
  // the address to the browser and exits at once.
  std::thread([child, url] {
    int status = 0;
    if (::waitpid(child, &status, 0) == child && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
      log::warn("could not open a browser", {{"err", "xdg-open " + url + " failed"}});
    }
  }).detach();
}

bool isLoopback(const std::string& host) {
  return host == "127.0.0.1" || host == "localhost" || host == "::1" || host.starts_with("127.");
}

}  // namespace

Status watchAndWrite(Project& project, const PageWriter& write) {
  StopSignals signals;
  writePages(buildAll(project), write);
  log::info("watching for changes (Ctrl+C to stop)");
  return followChanges(project, signals.fd(),
                       [&](const std::vector<BuiltPage>& pages) { writePages(pages, write); });
}

Status serveProject(Project& project, const ServeOptions& options) {
  StopSignals signals;
  ::signal(SIGPIPE, SIG_IGN);
  Site site;
  auto server = bindServer(site, options.server);
  if (!server) {
    log::error("cannot serve", {{"err", server.error()}});
    return std::unexpected(server.error());
  }
  const std::string& host = options.server.host;
  const std::string url = "http://" +
                          (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" +
                          std::to_string(listeningPort(**server)) + "/";
  log::info("serving " + url + " (Ctrl+C to stop)");
  if (!isLoopback(host)) {
    log::warn("the pages are reachable from the network, by anyone who can reach " + host);
  }

  publishPages(site, project, buildAll(project));
  startServing(**server);
  if (options.open) openInBrowser(url);

  Status followed = followChanges(project, signals.fd(), [&](const std::vector<BuiltPage>& pages) {
    publishPages(site, project, pages);
  });
  stopServing(**server);
  return followed;
}

}  // namespace quirel::serve
