// The preview server over HTTP: the site's pages, and a stream of change
// events per page. Everything it serves comes from the program through the
// site's callbacks.
#include <httplib.h>
#include <sys/socket.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "abi.h"
#include "connection_threads.h"
#include "request_screen.h"

namespace {

// Every open tab holds one event stream; past this many a tab gets 503 and
// its browser tries again later.
constexpr int kMaxEventStreams = 200;
// A stream says something this often even when nothing changed, so that a
// closed tab is noticed and its thread freed.
constexpr int kKeepAliveMs = 10000;
// Connections the kernel holds for the accept loop. The library asks for
// five; a browser restoring a dozen tabs opens more than that at once, and a
// connection that finds the queue full is retried by its client only after
// a long pause.
constexpr int kListenBacklog = 1024;

struct Server {
  quirel_serve_site site;
  std::string host;
  int port = 0;
  httplib::Server http;
  int listening = -1;  // the listening socket, once made
  std::thread thread;
  std::atomic<int> streams{0};
};

// Refuses what no page needs before any handler runs: other methods, and
// requests naming another host, which is how a page elsewhere would reach
// this server through a name it controls.
httplib::Server::HandlerResponse screen(const Server& server, const httplib::Request& req,
                                        httplib::Response& res) {
  const quirel::serve::Verdict verdict = quirel::serve::screenRequest(
      {server.host, server.port}, req.method, req.get_header_value("Host"));
  if (verdict == quirel::serve::Verdict::WrongMethod) {
    res.status = 405;
    res.set_header("Allow", "GET, HEAD");
    res.set_content("method not allowed\n", "text/plain; charset=utf-8");
    return httplib::Server::HandlerResponse::Handled;
  }
  if (verdict == quirel::serve::Verdict::ForeignHost) {
    res.status = 403;
    res.set_content("forbidden host\n", "text/plain; charset=utf-8");
    return httplib::Server::HandlerResponse::Handled;
  }
  // The library would compress pages for clients that accept it; on the
  // loopback that only costs time (a page with embedded fonts takes seconds
  // at the strongest setting). The request object is the library's own
  // mutable one, handed to this hook as const.
  const_cast<httplib::Request&>(req).headers.erase("Accept-Encoding");
  return httplib::Server::HandlerResponse::Unhandled;
}

void servePage(Server& server, const httplib::Request& req, httplib::Response& res) {
  res.set_header("Cache-Control", "no-store");
  quirel_serve_page page{};
  if (!server.site.find_page(server.site.context, req.path.c_str(), &page)) {
    res.status = 404;
    res.set_content("not found\n", "text/plain; charset=utf-8");
    return;
  }
  res.status = page.status;
  res.set_content(page.body, page.size, "text/html; charset=utf-8");
  server.site.release_page(server.site.context, page.hold);
}

std::optional<uint64_t> waitForVersion(Server& server, const std::string& path, uint64_t seen,
                                       int timeoutMs) {
  uint64_t version = 0;
  if (!server.site.wait_version(server.site.context, path.c_str(), seen, timeoutMs, &version)) {
    return std::nullopt;
  }
  return version;
}

void serveEvents(Server& server, const httplib::Request& req, httplib::Response& res) {
  res.set_header("Cache-Control", "no-store");
  const std::string path = req.get_param_value("path");
  if (req.method == "HEAD") {
    res.set_header("Content-Type", "text/event-stream");
    return;
  }
  if (server.streams.fetch_add(1) >= kMaxEventStreams) {
    server.streams.fetch_sub(1);
    res.status = 503;
    res.set_content("too many event streams\n", "text/plain; charset=utf-8");
    return;
  }
  // The version is sent first: the page compares it with its own, which
  // catches a change made while the page was loading.
  auto seen = std::make_shared<std::optional<uint64_t>>();
  res.set_chunked_content_provider(
      "text/event-stream",
      [&server, path, seen](size_t, httplib::DataSink& sink) {
        std::optional<uint64_t> version = seen->has_value()
                                              ? waitForVersion(server, path, **seen, kKeepAliveMs)
                                              : waitForVersion(server, path, ~uint64_t{0}, 0);
        if (!version) return false;
        std::string message;
        if (!seen->has_value()) message = "retry: 1000\n";
        if (seen->has_value() && **seen == *version) {
          message += ":\n\n";
        } else {
          message += "data: " + std::to_string(*version) + "\n\n";
        }
        *seen = *version;
        return sink.write(message.data(), message.size());
      },
      [&server](bool) { server.streams.fetch_sub(1); });
}

void configure(Server& server) {
  httplib::Server& http = server.http;
  http.new_task_queue = [] { return new quirel::serve::ConnectionThreads(kMaxEventStreams + 56); };
  http.set_read_timeout(5, 0);
  http.set_write_timeout(5, 0);
  http.set_keep_alive_timeout(2);
  http.set_keep_alive_max_count(100);
  http.set_payload_max_length(8192);
  http.set_tcp_nodelay(true);
  // The library makes the listening socket and keeps it to itself; this is
  // the one moment the program sees it.
  http.set_socket_options([&server](socket_t sock) {
    httplib::default_socket_options(sock);
    server.listening = sock;
  });
  http.set_pre_routing_handler([&server](const httplib::Request& req, httplib::Response& res) {
    return screen(server, req, res);
  });
  http.Get(QUIREL_SERVE_EVENTS_PATH,
           [&server](const httplib::Request& req, httplib::Response& res) {
             serveEvents(server, req, res);
           });
  http.Get(".*", [&server](const httplib::Request& req, httplib::Response& res) {
    servePage(server, req, res);
  });
}

void copyError(const std::string& message, char* error, size_t size) {
  if (size == 0) return;
  size_t n = std::min(message.size(), size - 1);
  message.copy(error, n);
  error[n] = '\0';
}

}  // namespace

extern "C" {

[[gnu::visibility("default")]] int quirel_serve_abi_version(void) {
  return QUIREL_SERVE_ABI_VERSION;
}

[[gnu::visibility("default")]] void* quirel_serve_bind(const quirel_serve_site* site,
                                                       const char* host, int port, int* boundPort,
                                                       char* error, size_t errorSize) {
  auto server = std::make_unique<Server>();
  server->site = *site;
  server->host = host;
  configure(*server);
  const std::string where = server->host + ":" + std::to_string(port);
  if (port == 0) {
    server->port = server->http.bind_to_any_port(server->host);
    if (server->port <= 0) {
      copyError("cannot listen on " + where, error, errorSize);
      return nullptr;
    }
  } else {
    if (!server->http.bind_to_port(server->host, port)) {
      copyError("cannot listen on " + where + " (in use, or not an address of this machine)", error,
                errorSize);
      return nullptr;
    }
    server->port = port;
  }
  // Listening again on a listening socket only changes its queue length.
  if (::listen(server->listening, kListenBacklog) != 0) {
    copyError("cannot listen on " + where + ": " + std::strerror(errno), error, errorSize);
    return nullptr;
  }
  *boundPort = server->port;
  return server.release();
}

[[gnu::visibility("default")]] void quirel_serve_start(void* handle) {
  auto* server = static_cast<Server*>(handle);
  server->thread = std::thread([server] { server->http.listen_after_bind(); });
  // A stop that came before the listening loop runs would find nothing to
  // stop, and the loop would then run on.
  while (!server->http.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

[[gnu::visibility("default")]] void quirel_serve_stop(void* handle) {
  std::unique_ptr<Server> server(static_cast<Server*>(handle));
  server->http.stop();
  if (server->thread.joinable()) server->thread.join();
}

}  // extern "C"
