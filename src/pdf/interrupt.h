#pragma once

namespace quirel::pdf {

// While a guard lives, SIGINT, SIGTERM and SIGHUP only mark the run as
// interrupted and make wakeFd readable, so that a wait on the browser ends
// and every browser and temporary folder is cleaned up on the usual paths;
// SIGPIPE is ignored, so that a browser gone away is an error, not our end.
// When the guard ends after such a signal, the signal is raised again with
// its default effect. One guard at a time.
class InterruptGuard {
 public:
  InterruptGuard();
  ~InterruptGuard();
  InterruptGuard(const InterruptGuard&) = delete;
  InterruptGuard& operator=(const InterruptGuard&) = delete;
};

// Whether a signal came while the guard lived.
bool interrupted();

// A descriptor that becomes readable once a signal came; -1 without a guard.
int interruptFd();

}  // namespace quirel::pdf
