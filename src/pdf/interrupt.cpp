/*
 * Turns an ending signal into a flag and a byte in a pipe, so that a poll on interruptFd wakes
 * even when the signal arrives just before it starts waiting. The guard's constructor sets up the
 * pipe and then the handlers that use it; its destructor puts the old handlers back first, so that
 * none writes to a closed descriptor.
 */
#include "pdf/interrupt.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace quirel::pdf {

namespace {

constexpr std::array<int, 3> kEndingSignals = {SIGINT, SIGTERM, SIGHUP};

volatile sig_atomic_t caughtSignal = 0;
int wakeRead = -1;
int wakeWrite = -1;
std::array<struct sigaction, kEndingSignals.size()> previousActions{};
struct sigaction previousPipeAction {};

extern "C" void onEndingSignal(int signal) {
  caughtSignal = signal;
  // The handler can run between a failed call and the test of its errno, so errno must come out as
  // it went in.
  const int savedErrno = errno;
  const char byte = 1;
  [[maybe_unused]] ssize_t ignored = ::write(wakeWrite, &byte, 1);
  errno = savedErrno;
}

}  // namespace

InterruptGuard::InterruptGuard() {
  caughtSignal = 0;
  int fds[2];
  // Non-blocking, so that a full pipe cannot hang the handler.
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
    wakeRead = fds[0];
    wakeWrite = fds[1];
  }
  struct sigaction action {};
  action.sa_handler = onEndingSignal;
  sigemptyset(&action.sa_mask);
  for (size_t i = 0; i < kEndingSignals.size(); ++i) {
    ::sigaction(kEndingSignals[i], &action, &previousActions[i]);
    // A signal the user chose to ignore (nohup) stays ignored.
    if (previousActions[i].sa_handler == SIG_IGN) {
      ::sigaction(kEndingSignals[i], &previousActions[i], nullptr);
    }
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, &previousPipeAction);
}

InterruptGuard::~InterruptGuard() {
  for (size_t i = 0; i < kEndingSignals.size(); ++i) {
    ::sigaction(kEndingSignals[i], &previousActions[i], nullptr);
  }
  ::sigaction(SIGPIPE, &previousPipeAction, nullptr);
  ::close(wakeRead);
  ::close(wakeWrite);
  wakeRead = wakeWrite = -1;
  // With its default action the signal usually ends the process here, so whatever needs cleaning
  // up must be gone before the guard.
  if (caughtSignal != 0) {
    const int signal = caughtSignal;
    caughtSignal = 0;
    ::signal(signal, SIG_DFL);
    ::raise(signal);
  }
}

bool interrupted() {
  return caughtSignal != 0;
}

int interruptFd() {
  return wakeRead;
}

}  // namespace quirel::pdf
