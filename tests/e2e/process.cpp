#include "process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace quirel::e2e {

namespace {
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}
// CI runs the end-to-end tests a second time against the optimised build
// that ships, named in QUIREL_TEST_BINARY, in place of the sanitizer build.
std::string programToRun(const std::string& program) {
  const char* shipped = std::getenv("QUIREL_TEST_BINARY");
  return shipped != nullptr && *shipped != '\0' && program == QUIREL_BINARY ? shipped : program;
}
}  // namespace

Finished runProgram(const std::string& requested, const std::vector<std::string>& args,
                    const std::string& cwd, const std::map<std::string, std::string>& env,
                    bool closedStdout) {
  const std::string program = programToRun(requested);
  // Files rather than pipes: the child can write any amount without a
  // reader draining it.
  char outName[] = "/tmp/quirel-e2e-out-XXXXXX";
  char errName[] = "/tmp/quirel-e2e-err-XXXXXX";
  int outFd = ::mkstemp(outName);
  int errFd = ::mkstemp(errName);
  std::vector<std::string> envStrings;
  for (const auto& [key, value] : env) envStrings.push_back(key + "=" + value);
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);

  int pipeFds[2] = {-1, -1};
  if (closedStdout && ::pipe(pipeFds) == 0) ::close(pipeFds[0]);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(closedStdout ? pipeFds[1] : outFd, STDOUT_FILENO);
    ::dup2(errFd, STDERR_FILENO);
    if (::chdir(cwd.c_str()) != 0) ::_exit(126);
    ::execve(program.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  if (pipeFds[1] >= 0) ::close(pipeFds[1]);
  int raw = 0;
  ::waitpid(pid, &raw, 0);
  ::close(outFd);
  ::close(errFd);
  Finished finished{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(outName), slurp(errName)};
  ::unlink(outName);
  ::unlink(errName);
  return finished;
}

}  // namespace quirel::e2e
