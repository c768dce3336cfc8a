#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace quirel::e2e {

struct Finished {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs a program in a folder with exactly the given environment and
// returns its exit status and both output streams. With closedStdout, the
// program's standard output is a pipe whose reader has gone already.
Finished runProgram(const std::string& program, const std::vector<std::string>& args,
                    const std::string& cwd, const std::map<std::string, std::string>& env,
                    bool closedStdout = false);

// A program left running, its standard error read line by line.
struct Running {
  pid_t pid = -1;
  int errFd = -1;
  std::string pending;             // read, not yet a whole line
  std::vector<std::string> lines;  // every whole line so far

  Running() = default;
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;
  ~Running();

  // The first line (from the `from`-th on) matching the pattern, waiting for
  // more output up to the limit; nothing when the time is up or the program
  // has closed standard error.
  std::optional<std::smatch> waitForLine(
      const std::regex& pattern, size_t from = 0,
      std::chrono::milliseconds limit = std::chrono::seconds(30));
  // Waits until `n` lines match the pattern; false when the time is up first.
  bool waitForCount(const std::regex& pattern, size_t n,
                    std::chrono::milliseconds limit = std::chrono::seconds(30));
  // Lines so far matching the pattern.
  size_t count(const std::regex& pattern) const;
  // Sends SIGINT and returns the exit status (-1 when it did not exit normally).
  int interrupt();
};

void startProgram(Running& running, const std::string& program,
                  const std::vector<std::string>& args, const std::string& cwd,
                  const std::map<std::string, std::string>& env);

}  // namespace quirel::e2e
