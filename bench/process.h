#pragma once

// Runs the built program as a child process and reports its wall time and
// peak resident memory, so benchmarks measure what a user waits for.
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

extern char** environ;

namespace quirel::bench {

struct ProcessRun {
  int status = -1;
  double seconds = 0;
  long peakKiB = 0;
};

// A scratch folder of the run's own under /tmp, made on first use and kept
// for the rest of it: "quirel-NAME-bench-XXXXXX".
inline std::string makeScratchFolder(const std::string& name) {
  std::string pattern = "/tmp/quirel-" + name + "-bench-XXXXXX";
  return std::string(mkdtemp(pattern.data()));
}

inline ProcessRun runProcess(const std::vector<std::string>& args, const std::string& cwd) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  ProcessRun run;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) return run;
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.peakKiB = usage.ru_maxrss;
  posix_spawn_file_actions_destroy(&actions);
  return run;
}

}  // namespace quirel::bench
