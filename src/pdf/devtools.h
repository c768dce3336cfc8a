#pragma once

#include <chrono>
#include <deque>
#include <expected>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace quirel::pdf {

using Deadline = std::chrono::steady_clock::time_point;

// Why a conversation with the browser stopped.
struct Stop {
  enum class Kind {
    TimedOut,     // the deadline passed
    Closed,       // the browser closed its end of the pipe
    Interrupted,  // a signal asked us to stop
    Refused,      // the browser answered a command with an error
  };
  Kind kind;
  std::string detail;  // the browser's error message, or the system's reason
};

template <class T>
using Reply = std::expected<T, Stop>;

// The DevTools protocol over a pipe: JSON messages, each ended by a NUL
// byte. Commands carry increasing ids; events that arrive while waiting for
// an answer are kept for a later wait.
class DevTools {
 public:
  DevTools(int commandFd, int messageFd) : commandFd_(commandFd), messageFd_(messageFd) {}

  // Sends a command (to a page when sessionId is given) and waits for its
  // result.
  Reply<nlohmann::json> call(std::string_view method, nlohmann::json params,
                             const std::string& sessionId, Deadline deadline);
  // Sends a command without waiting for its answer.
  Reply<void> send(std::string_view method, nlohmann::json params, const std::string& sessionId,
                   Deadline deadline);
  // Waits for an event of the session, kept or still to come.
  Reply<nlohmann::json> waitFor(std::string_view event, const std::string& sessionId,
                                Deadline deadline);

 private:
  Reply<long> write(std::string_view method, nlohmann::json params, const std::string& sessionId,
                    Deadline deadline);
  Reply<nlohmann::json> receive(Deadline deadline);
  Reply<void> waitUntilReady(int fd, short events, Deadline deadline);
  void keep(nlohmann::json event);

  int commandFd_;
  int messageFd_;
  long nextId_ = 1;
  std::string buffer_;
  std::deque<nlohmann::json> events_;
};

}  // namespace quirel::pdf
