/*
 * Binds a port in the constructor and passes accepted sockets to their own threads, which read the
 * request headers, record the target, call the handler and write its answer. The request count,
 * targets and thread list are shared between threads under mutex_. The destructor waits for the
 * acceptor and then for the connection threads, so whatever the handler captures by reference must
 * outlive the server.
 */
#pragma once

// A small HTTP/1.1 server on 127.0.0.1 for tests and benchmarks: one thread
// accepts, one thread per connection answers, every response closes its
// connection. It serves a bounded number of requests and stops accepting
// after a fixed lifetime, so a broken test cannot leave it running.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace quirel::testing {

struct HttpResponse {
  int status = 200;
  std::string body;
  // Sent after the built-in headers, so a Content-Length given here comes on top of the computed
  // one unless announceLength is false.
  std::vector<std::pair<std::string, std::string>> headers;
  std::chrono::milliseconds delay{0};   // before anything is sent
  bool announceLength = true;           // false: the body just ends at close
  std::optional<std::string> reason{};  // of the status line; unset: the usual one
};

inline std::string usualReason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 302:
      return "Found";
    case 404:
      return "Not Found";
    case 500:
      return "Internal Server Error";
    default:
      return "Status";
  }
}

// Receives the request target exactly as the client sent it: "/a.png?x=1",
// or the absolute URL when the client talks to a proxy.
using HttpHandler = std::function<HttpResponse(const std::string& target)>;

class LoopbackServer {
 public:
  explicit LoopbackServer(HttpHandler handler, size_t maxRequests = 500,
                          std::chrono::seconds lifetime = std::chrono::seconds(60))
      : handler_(std::move(handler)),
        maxRequests_(maxRequests),
        deadline_(std::chrono::steady_clock::now() + lifetime) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port, so parallel test runs do not collide; getsockname
    // below reads back the choice.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener_, 256) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      // No thread runs after a failure and port() stays 0, which is how a test can tell.
      return;
    }
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { acceptLoop(); });
  }

  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  ~LoopbackServer() {
    stopping_ = true;
    // Once the acceptor is joined, nothing adds to connections_, so the swap below takes the whole
    // list.
    if (acceptor_.joinable()) acceptor_.join();
    if (listener_ >= 0) ::close(listener_);
    std::vector<std::thread> connections;
    {
      std::lock_guard lock(mutex_);
      connections.swap(connections_);
    }
    // Joined without the lock, because answer() needs mutex_ to record its target and would
    // deadlock with a destructor holding it.
    for (std::thread& connection : connections) connection.join();
  }

  int port() const { return port_; }
  std::string url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
  }
  std::vector<std::string> targets() const {
    std::lock_guard lock(mutex_);
    return targets_;
  }

 private:
  void acceptLoop() {
    while (!stopping_ && std::chrono::steady_clock::now() < deadline_) {
      pollfd waiting{listener_, POLLIN, 0};
      // The 50 ms timeout makes the loop look at stopping_ and the deadline regularly; a blocking
      // accept could hold up the destructor forever.
      if (::poll(&waiting, 1, 50) <= 0) continue;
      const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection < 0) continue;
      std::lock_guard lock(mutex_);
      // Counts accepted connections, even those that never send a usable request. Past the limit a
      // client sees its connection close without a response.
      if (served_ >= maxRequests_) {
        ::close(connection);
        continue;
      }
      ++served_;
      connections_.emplace_back([this, connection] { answer(connection); });
    }
  }

  void answer(int connection) {
    // A receive gives up after five seconds, so a silent client cannot block the join in the
    // destructor for good.
    timeval timeout{5, 0};
    ::setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
      const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      request.append(buffer, static_cast<size_t>(n));
    }
    // "GET /a.png HTTP/1.1" has spaces at 3 and 10, so the target is the 6 characters from
    // position 4.
    const size_t firstSpace = request.find(' ');
    const size_t secondSpace = request.find(' ', firstSpace + 1);
    if (firstSpace == std::string::npos || secondSpace == std::string::npos) {
      ::close(connection);
      return;
    }
    const std::string target = request.substr(firstSpace + 1, secondSpace - firstSpace - 1);
    {
      std::lock_guard lock(mutex_);
      targets_.push_back(target);
    }
    // Runs outside the lock, so several threads can be in the handler at once; shared state in it
    // needs its own locking.
    const HttpResponse response = handler_(target);
    std::this_thread::sleep_for(response.delay);
    std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " +
                       response.reason.value_or(usualReason(response.status)) + "\r\n";
    if (response.announceLength) {
      head += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
    }
    head += "Connection: close\r\n";
    for (const auto& [name, value] : response.headers) head += name + ": " + value + "\r\n";
    head += "\r\n";
    const std::string whole = head + response.body;
    size_t sent = 0;
    while (sent < whole.size()) {
      // MSG_NOSIGNAL turns an early close by the client into an error return instead of a SIGPIPE
      // that would end the test process. A partial send moves the offset on and loops.
      const ssize_t n = ::send(connection, whole.data() + sent, whole.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<size_t>(n);
    }
    ::close(connection);
  }

  HttpHandler handler_;
  size_t maxRequests_;
  std::chrono::steady_clock::time_point deadline_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread acceptor_;
  mutable std::mutex mutex_;
  size_t served_ = 0;
  std::vector<std::string> targets_;
  std::vector<std::thread> connections_;
};

}  // namespace quirel::testing
