#pragma once

#include <map>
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

}  // namespace quirel::e2e
