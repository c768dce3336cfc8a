#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "common/error.h"

namespace quirel::pdf {

// A headless browser started for one run, in a process group of its own
// (so that Ctrl+C reaches only us, and ending it ends all its helpers),
// with a fresh profile folder that also holds the pages it prints. The
// DevTools pipe is its descriptors 3 (it reads) and 4 (it writes).
class Browser {
 public:
  static Result<std::unique_ptr<Browser>> launch(const std::string& executable);
  // Ends the browser and removes the profile folder.
  ~Browser();
  Browser(const Browser&) = delete;
  Browser& operator=(const Browser&) = delete;

  int commandFd() const { return toBrowser_; }
  int messageFd() const { return fromBrowser_; }
  const std::string& profile() const { return profile_; }
  std::chrono::steady_clock::duration age() const;

  // The exit status (or 128 + signal) once the browser has ended by itself.
  std::optional<int> exited();
  // The browser's fatal error, else the last line it wrote to its error
  // stream, for messages.
  std::string lastErrorLine() const;

  // Gives the browser a moment to close by itself after Browser.close, then
  // ends whatever of its process group is left.
  void end(std::chrono::milliseconds grace);

 private:
  Browser() = default;
  pid_t pid_ = -1;
  int toBrowser_ = -1;
  int fromBrowser_ = -1;
  std::string profile_;
  std::optional<int> status_;
  std::chrono::steady_clock::time_point started_;
};

}  // namespace quirel::pdf
