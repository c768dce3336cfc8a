// The writing loop: from saving the typical 30 KB document with code to the
// change event reaching an open tab, after the first render; and the
// re-render alone, in the process, as the preview server does it.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "log/log.h"
#include "raw_client.h"
#include "render/render.h"
#include "serve/project.h"
#include "settings/config.h"
#include "soak.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The same typical document as bench/compare's, made by that script.
const std::string& typicalDocument() {
  static const std::string text = [] {
    char pattern[] = "/tmp/quirel-live-bench-XXXXXX";
    std::string dir = mkdtemp(pattern);
    std::string command =
        "python3 -c \"import importlib.machinery as m; c = "
        "m.SourceFileLoader('compare', '" QUIREL_SOURCE_DIR
        "/bench/compare').load_module(); "
        "print(c.document(30 * 1024, 'A typical document', 1), end='')\" > " +
        dir + "/typical.md";
    if (std::system(command.c_str()) != 0) return std::string();
    std::ifstream in(dir + "/typical.md");
    std::string read{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    fs::remove_all(dir);
    return read;
  }();
  return text;
}

// Each save differs from the one before by one sentence near the top.
std::string edited(int n) {
  std::string text = typicalDocument();
  size_t title = text.find("\n# ");
  size_t line = text.find('\n', title + 1);
  text.insert(line + 1, "\nEdit number " + std::to_string(n) + ".\n");
  return text;
}

void save(const fs::path& file, const std::string& text) {
  fs::path temporary = file;
  temporary += ".saving";
  std::ofstream(temporary) << text;
  fs::rename(temporary, file);
}

struct Workspace {
  fs::path dir;
  fs::path file;
  Workspace() {
    char pattern[] = "/tmp/quirel-live-bench-XXXXXX";
    dir = mkdtemp(pattern);
    fs::create_directories(dir / ".quirel");
    // The address is an info line, the first the server writes.
    std::ofstream(dir / ".quirel/config.yaml") << "log_level: info\n";
    file = dir / "typical.md";
    save(file, edited(0));
  }
  ~Workspace() { fs::remove_all(dir); }
};

// The server as a user runs it: the built program, its address read from
// its first line of standard error.
struct ServerProcess {
  pid_t pid = -1;
  int port = 0;

  explicit ServerProcess(const Workspace& workspace) {
    int err[2];
    if (::pipe(err) != 0) return;
    std::string home = "HOME=" + workspace.dir.string();
    std::vector<char*> env{home.data(), nullptr};
    const char* argv[] = {QUIREL_BINARY, "render", "--serve", "--port", "0", "typical.md", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, workspace.dir.c_str());
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawn_file_actions_addclose(&actions, err[0]);
    posix_spawn(&pid, argv[0], &actions, nullptr, const_cast<char**>(argv), env.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(err[1]);
    std::string line;
    char c;
    while (::read(err[0], &c, 1) == 1 && c != '\n') line += c;
    ::close(err[0]);
    std::smatch match;
    if (std::regex_search(line, match, std::regex(R"(127\.0\.0\.1:(\d+)/)"))) {
      port = std::stoi(match[1]);
    }
  }
  ~ServerProcess() {
    if (pid <= 0) return;
    ::kill(pid, SIGINT);
    ::waitpid(pid, nullptr, 0);
  }
};

bool nextEvent(quirel::test_support::RawClient& stream) {
  const size_t seen = stream.received.size();
  return stream.readUntil("data: ", seen, std::chrono::seconds(30)) &&
         stream.readUntil("\n\n", seen, std::chrono::seconds(30));
}

void BM_ChangeToReloadEvent(benchmark::State& state) {
  Workspace workspace;
  ServerProcess server(workspace);
  if (server.port == 0) {
    state.SkipWithError("the server did not start");
    return;
  }
  quirel::test_support::RawClient stream(server.port);
  stream.get("/_quirel/events?path=/", "127.0.0.1:" + std::to_string(server.port));
  if (!nextEvent(stream)) {
    state.SkipWithError("no first event");
    return;
  }
  int n = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    save(workspace.file, edited(++n));
    if (!nextEvent(stream)) {
      state.SkipWithError("no change event");
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
}
BENCHMARK(BM_ChangeToReloadEvent)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

// A long writing session: 2,000 saves of the typical document with 20 tabs
// open, each save reloading every tab once. The counters are the server's
// resident memory and threads after 200 saves and at the end: flat is right.
void BM_SoakTwentyTabs(benchmark::State& state) {
  constexpr int kEdits = 2000, kTabs = 20, kWarmUp = 200;
  Workspace workspace;
  ServerProcess server(workspace);
  if (server.port == 0) {
    state.SkipWithError("the server did not start");
    return;
  }
  for (auto _ : state) {
    auto result = quirel::test_support::soak(
        server.pid, server.port, [&](int n) { save(workspace.file, edited(n)); }, kEdits, kTabs,
        kWarmUp);
    if (!result.failure.empty()) {
      state.SkipWithError(result.failure.c_str());
      return;
    }
    for (size_t seen : result.changesSeen) {
      if (seen != kEdits) state.SkipWithError("a tab did not reload exactly once per save");
    }
    state.counters["warm_rss_MiB"] = static_cast<double>(result.warm.rssKiB) / 1024;
    state.counters["end_rss_MiB"] = static_cast<double>(result.end.rssKiB) / 1024;
    state.counters["warm_threads"] = static_cast<double>(result.warm.threads);
    state.counters["end_threads"] = static_cast<double>(result.end.threads);
  }
}
BENCHMARK(BM_SoakTwentyTabs)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// In the process: the highlighter, fonts and assets are warm after the first
// render, as in a long-running server.
void rerender(benchmark::State& state, bool wholeRebuild) {
  Workspace workspace;
  quirel::log::setupLogger("error");
  quirel::serve::Project project;
  project.config.EmbedFonts = true;
  project.config.OutputDirectory = workspace.dir.string();
  project.documents = {workspace.file.string()};
  quirel::serve::buildAll(project);
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    save(workspace.file, edited(++n));
    state.ResumeTiming();
    if (wholeRebuild) {
      benchmark::DoNotOptimize(quirel::serve::rebuild(project, {workspace.file.string()}));
    } else {
      benchmark::DoNotOptimize(
          quirel::render::Render(project.config, workspace.file.string(), "", 0));
    }
  }
}

void BM_RenderAgain(benchmark::State& state) {
  rerender(state, false);
}
BENCHMARK(BM_RenderAgain)->Unit(benchmark::kMillisecond)->Iterations(40);

// What the server does per save: the render, plus comparing the bytes and
// finding the images to watch.
void BM_RebuildAfterSave(benchmark::State& state) {
  rerender(state, true);
}
BENCHMARK(BM_RebuildAfterSave)->Unit(benchmark::kMillisecond)->Iterations(40);

}  // namespace
