/*
 * Frames commands and messages over two descriptors and matches answers to commands by id. Both
 * call and send go through write, while call and waitFor pull from receive, which cuts buffer_ at
 * NUL bytes. An event met while call looks for its answer goes into events_, where waitFor looks
 * before it reads on, so an event may outrun the answer and still be found. Reads and writes both
 * wait in waitUntilReady, which turns a passed deadline or a signal into a Stop.
 */
#include "pdf/devtools.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "pdf/interrupt.h"

namespace quirel::pdf {

namespace {

using nlohmann::json;

std::unexpected<Stop> stop(Stop::Kind kind, std::string detail = {}) {
  return std::unexpected(Stop{kind, std::move(detail)});
}

// The time left as a poll timeout: 0 once the deadline has passed, since a negative value would
// make poll wait forever, and at most 60,000 ms, so that a far deadline fits an int. With 90 s
// left it gives 60000, and waitUntilReady goes round again for the rest.
int millisecondsUntil(Deadline deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  if (left.count() <= 0) return 0;
  return static_cast<int>(std::min<long long>(left.count(), 60'000));
}

// With an empty sessionId only messages without a session match, so a page's event is not taken
// for one of the browser itself.
bool sameSession(const json& message, const std::string& sessionId) {
  auto it = message.find("sessionId");
  if (sessionId.empty()) return it == message.end();
  return it != message.end() && it->is_string() && it->get_ref<const std::string&>() == sessionId;
}

// Events nobody waits for are few on the domains we enable; the cap only
// keeps a chatty page from growing the queue without end.
constexpr size_t kMaxKeptEvents = 512;

}  // namespace

void DevTools::keep(json event) {
  if (events_.size() == kMaxKeptEvents) events_.pop_front();
  events_.push_back(std::move(event));
}

Reply<void> DevTools::waitUntilReady(int fd, short events, Deadline deadline) {
  while (true) {
    if (interrupted()) return stop(Stop::Kind::Interrupted);
    // The interrupt descriptor comes second so that count alone can leave it out when it is -1.
    pollfd fds[2] = {{fd, events, 0}, {interruptFd(), POLLIN, 0}};
    const nfds_t count = interruptFd() >= 0 ? 2 : 1;
    const int wait = millisecondsUntil(deadline);
    int ready = ::poll(fds, count, wait);
    if (ready < 0 && errno != EINTR) return stop(Stop::Kind::Closed, std::strerror(errno));
    // Hang-up and error count as ready too: the read or write that follows then reports what
    // happened.
    if (ready > 0 && fds[0].revents != 0) return {};
    // Zero from a wait that was itself zero means the deadline is past; after a capped wait the
    // loop looks again.
    if (ready == 0 && wait == 0) return stop(Stop::Kind::TimedOut);
  }
}

Reply<long> DevTools::write(std::string_view method, json params, const std::string& sessionId,
                            Deadline deadline) {
  const long id = nextId_++;
  json message = {{"id", id}, {"method", method}, {"params", std::move(params)}};
  if (!sessionId.empty()) message["sessionId"] = sessionId;
  std::string bytes = message.dump();
  bytes.push_back('\0');
  std::string_view rest = bytes;
  while (!rest.empty()) {
    if (Reply<void> ready = waitUntilReady(commandFd_, POLLOUT, deadline); !ready) {
      return std::unexpected(ready.error());
    }
    // A pipe may take only part of the message; rest keeps what is still to go.
    ssize_t written = ::write(commandFd_, rest.data(), rest.size());
    if (written < 0) {
      if (errno == EAGAIN || errno == EINTR) continue;
      return stop(Stop::Kind::Closed, std::strerror(errno));
    }
    rest.remove_prefix(static_cast<size_t>(written));
  }
  return id;
}

Reply<json> DevTools::receive(Deadline deadline) {
  while (true) {
    if (size_t end = buffer_.find('\0'); end != std::string::npos) {
      json message =
          json::parse(buffer_.begin(), buffer_.begin() + static_cast<long>(end), nullptr, false);
      // Erased even when the parse failed, or the loop would meet the same bytes again.
      buffer_.erase(0, end + 1);
      if (message.is_object()) return message;
      continue;  // not JSON: nothing we could act on
    }
    if (Reply<void> ready = waitUntilReady(messageFd_, POLLIN, deadline); !ready) {
      return std::unexpected(ready.error());
    }
    char chunk[65536];
    ssize_t got = ::read(messageFd_, chunk, sizeof chunk);
    if (got == 0) return stop(Stop::Kind::Closed);
    if (got < 0) {
      if (errno == EAGAIN || errno == EINTR) continue;
      return stop(Stop::Kind::Closed, std::strerror(errno));
    }
    buffer_.append(chunk, static_cast<size_t>(got));
  }
}

Reply<void> DevTools::send(std::string_view method, json params, const std::string& sessionId,
                           Deadline deadline) {
  Reply<long> id = write(method, std::move(params), sessionId, deadline);
  if (!id) return std::unexpected(id.error());
  return {};
}

Reply<json> DevTools::call(std::string_view method, json params, const std::string& sessionId,
                           Deadline deadline) {
  Reply<long> id = write(method, std::move(params), sessionId, deadline);
  if (!id) return std::unexpected(id.error());
  while (true) {
    Reply<json> message = receive(deadline);
    if (!message) return message;
    auto answer = message->find("id");
    if (answer == message->end()) {
      if (message->contains("method")) keep(std::move(*message));
      continue;
    }
    // An answer with another id belongs to an earlier send, or to a call that gave up, and is
    // dropped.
    if (!answer->is_number_integer() || answer->get<long>() != *id) continue;
    if (auto error = message->find("error"); error != message->end()) {
      return stop(Stop::Kind::Refused, error->value("message", std::string("unknown error")));
    }
    return message->value("result", json::object());
  }
}

Reply<json> DevTools::waitFor(std::string_view event, const std::string& sessionId,
                              Deadline deadline) {
  for (auto it = events_.begin(); it != events_.end(); ++it) {
    if ((*it)["method"] == event && sameSession(*it, sessionId)) {
      json found = std::move(*it);
      events_.erase(it);
      return found.value("params", json::object());
    }
  }
  while (true) {
    Reply<json> message = receive(deadline);
    if (!message) return message;
    if (!message->contains("method")) continue;
    if ((*message)["method"] == event && sameSession(*message, sessionId)) {
      return message->value("params", json::object());
    }
    keep(std::move(*message));
  }
}

}  // namespace quirel::pdf
