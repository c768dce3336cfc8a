/*
 * Starts programs as child processes for the tests, either to run to their end or to be watched
 * and interrupted on the way. Both ways build the argument and environment vectors before fork, so
 * the child only redirects its streams, changes folder and calls execve. runProgram waits at once
 * and returns what the child wrote. startProgram hands the process id and the reading end of a
 * pipe to a Running, which owns both from then on: waitForLine moves bytes through pending into
 * lines, the counting methods look only at lines, and interrupt or the destructor reaps the child.
 */
#include "process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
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
  // Only the program under test is swapped; tools such as pdfinfo run as requested. An empty
  // variable counts as unset.
  return shipped != nullptr && *shipped != '\0' && program == QUIREL_BINARY ? shipped : program;
}
// The argument and environment vectors execve takes, built before fork.
struct ExecVectors {
  // envp points into these strings, so all of them are added before the first pointer is taken;
  // growing the vector later could move them. argv points into the caller's program and args,
  // which must live until execve.
  std::vector<std::string> envStrings;
  std::vector<char*> argv;
  std::vector<char*> envp;

  ExecVectors(const std::string& program, const std::vector<std::string>& args,
              const std::map<std::string, std::string>& env) {
    for (const auto& [key, value] : env) envStrings.push_back(key + "=" + value);
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (std::string& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);
  }
};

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
  const ExecVectors exec(program, args, env);

  int pipeFds[2] = {-1, -1};
  // The reading end is closed before fork, so no reader exists when the child first writes.
  if (closedStdout && ::pipe(pipeFds) == 0) ::close(pipeFds[0]);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(closedStdout ? pipeFds[1] : outFd, STDOUT_FILENO);
    ::dup2(errFd, STDERR_FILENO);
    // 126 tells a folder that could not be entered from 127, a program that could not be started.
    // _exit leaves the parent's exit handlers and copied stream buffers alone.
    if (::chdir(cwd.c_str()) != 0) ::_exit(126);
    ::execve(program.c_str(), exec.argv.data(), exec.envp.data());
    ::_exit(127);
  }
  if (pipeFds[1] >= 0) ::close(pipeFds[1]);
  int raw = 0;
  ::waitpid(pid, &raw, 0);
  ::close(outFd);
  ::close(errFd);
  // The files are read after the child has ended, so its output is complete. A child killed by a
  // signal gets status -1.
  Finished finished{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(outName), slurp(errName)};
  ::unlink(outName);
  ::unlink(errName);
  return finished;
}

void startProgram(Running& running, const std::string& requested,
                  const std::vector<std::string>& args, const std::string& cwd,
                  const std::map<std::string, std::string>& env) {
  const std::string program = programToRun(requested);
  int errPipe[2];
  // The flag closes both pipe ends at execve, while the copy made by dup2 stays open as standard
  // error. If the pipe fails, running keeps its -1 values and its waits find nothing.
  if (::pipe2(errPipe, O_CLOEXEC) != 0) return;
  const ExecVectors exec(program, args, env);

  pid_t pid = ::fork();
  if (pid == 0) {
    int devNull = ::open("/dev/null", O_RDWR);
    ::dup2(devNull, STDIN_FILENO);
    ::dup2(devNull, STDOUT_FILENO);
    ::dup2(errPipe[1], STDERR_FILENO);
    if (::chdir(cwd.c_str()) != 0) ::_exit(126);
    ::execve(program.c_str(), exec.argv.data(), exec.envp.data());
    ::_exit(127);
  }
  ::close(errPipe[1]);
  running.pid = pid;
  running.errFd = errPipe[0];
}

Running::~Running() {
  // The child is ended and waited for before the pipe closes, so it can still log while shutting
  // down.
  if (pid > 0) interrupt();
  if (errFd >= 0) ::close(errFd);
}

std::optional<std::smatch> Running::waitForLine(const std::regex& pattern, size_t from,
                                                std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  for (size_t next = from;;) {
    for (; next < lines.size(); ++next) {
      std::smatch match;
      // The match refers to the text in lines, so it must be used before another wait adds to
      // them.
      if (std::regex_search(lines[next], match, pattern)) return match;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    if (left.count() <= 0 || errFd < 0) return std::nullopt;
    pollfd p{errFd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
    char buffer[4096];
    ssize_t got = ::read(errFd, buffer, sizeof buffer);
    if (got <= 0) {
      ::close(errFd);
      errFd = -1;
      // The next round looks through the lines once more and then gives up, because errFd is -1. A
      // last line without a line break stays in pending.
      continue;
    }
    pending.append(buffer, static_cast<size_t>(got));
    for (size_t eol; (eol = pending.find('\n')) != std::string::npos;) {
      lines.push_back(pending.substr(0, eol));
      pending.erase(0, eol + 1);
    }
  }
}

bool Running::waitForCount(const std::regex& pattern, size_t n, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (count(pattern) < n) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    // The search starts behind the lines already counted, so only new output ends the wait; the
    // loop then counts afresh, as one read can bring several lines.
    if (left.count() <= 0 || !waitForLine(pattern, lines.size(), left)) return false;
  }
  return true;
}

size_t Running::count(const std::regex& pattern) const {
  size_t n = 0;
  for (const std::string& line : lines) n += std::regex_search(line, pattern) ? 1 : 0;
  return n;
}

int Running::interrupt() {
  if (pid <= 0) return -1;
  ::kill(pid, SIGINT);
  int raw = 0;
  ::waitpid(pid, &raw, 0);
  // A second call, or the destructor, then does not signal an id the system may have given to
  // another process.
  pid = -1;
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

}  // namespace quirel::e2e
