#include "serve/server.h"

#include <arpa/inet.h>
#include <httplib.h>

#include <atomic>
#include <thread>

#include "serve/connection_threads.h"
#include "serve/live_reload.h"

namespace quirel::serve {

namespace {

// Every open tab holds one event stream; past this many a tab gets 503 and
// its browser tries again later.
constexpr int kMaxEventStreams = 200;
// A stream says something this often even when nothing changed, so that a
// closed tab is noticed and its thread freed.
constexpr std::chrono::seconds kKeepAlive{10};

}  // namespace

struct PreviewServer {
  PreviewServer(Site& s, ServerOptions o) : site(s), options(std::move(o)) {}

  Site& site;
  ServerOptions options;
  int port = 0;
  httplib::Server http;
  std::thread thread;
  std::atomic<int> streams{0};
};

void PreviewServerDeleter::operator()(PreviewServer* server) const {
  if (server->thread.joinable()) stopServing(*server);
  delete server;
}

namespace {

bool isAddressLiteral(std::string_view name) {
  std::string text(name);
  unsigned char bytes[16];
  if (text.size() > 2 && text.front() == '[' && text.back() == ']') {
    return ::inet_pton(AF_INET6, text.substr(1, text.size() - 2).c_str(), bytes) == 1;
  }
  return ::inet_pton(AF_INET, text.c_str(), bytes) == 1;
}

// A name that resolves elsewhere is refused even when it reached us: an
// address literal cannot be rebound, a name can. On a wildcard listener every
// address of this machine is fine.
bool hostAllowed(const PreviewServer& server, std::string_view host) {
  std::string_view name = host;
  std::string_view port = server.port == 80 ? "80" : "";
  if (size_t colon = host.rfind(':'); colon != std::string_view::npos && !host.ends_with(']')) {
    name = host.substr(0, colon);
    port = host.substr(colon + 1);
  }
  if (port != std::to_string(server.port)) return false;
  const std::string& listening = server.options.host;
  if (name == "localhost" || name == listening || name == "[" + listening + "]") return true;
  const bool wildcard = listening == "0.0.0.0" || listening == "::";
  return wildcard && isAddressLiteral(name);
}

// Refuses what no page needs before any handler runs: other methods, and
// requests naming another host, which is how a page elsewhere would reach
// this server through a name it controls.
httplib::Server::HandlerResponse screen(const PreviewServer& server, const httplib::Request& req,
                                        httplib::Response& res) {
  if (req.method != "GET" && req.method != "HEAD") {
    res.status = 405;
    res.set_header("Allow", "GET, HEAD");
    res.set_content("method not allowed\n", "text/plain; charset=utf-8");
    return httplib::Server::HandlerResponse::Handled;
  }
  if (!hostAllowed(server, req.get_header_value("Host"))) {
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

void servePage(PreviewServer& server, const httplib::Request& req, httplib::Response& res) {
  res.set_header("Cache-Control", "no-store");
  std::shared_ptr<const servedPage> page = findPage(server.site, req.path);
  if (!page) {
    res.status = 404;
    res.set_content("not found\n", "text/plain; charset=utf-8");
    return;
  }
  res.status = page->status;
  res.set_content(page->body, "text/html; charset=utf-8");
}

void serveEvents(PreviewServer& server, const httplib::Request& req, httplib::Response& res) {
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
  // Sent first: the page compares it with its own version, which catches a
  // change made while the page was loading.
  auto seen = std::make_shared<std::optional<uint64_t>>();
  res.set_chunked_content_provider(
      "text/event-stream",
      [&server, path, seen](size_t, httplib::DataSink& sink) {
        std::optional<uint64_t> version =
            seen->has_value() ? waitForVersion(server.site, path, **seen, kKeepAlive)
                              : waitForVersion(server.site, path, ~uint64_t{0}, {});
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

void configure(PreviewServer& server) {
  httplib::Server& http = server.http;
  http.new_task_queue = [] { return new ConnectionThreads(kMaxEventStreams + 56); };
  http.set_read_timeout(5, 0);
  http.set_write_timeout(5, 0);
  http.set_keep_alive_timeout(2);
  http.set_keep_alive_max_count(100);
  http.set_payload_max_length(8192);
  http.set_tcp_nodelay(true);
  http.set_pre_routing_handler([&server](const httplib::Request& req, httplib::Response& res) {
    return screen(server, req, res);
  });
  http.Get(std::string(kEventsPath),
           [&server](const httplib::Request& req, httplib::Response& res) {
             serveEvents(server, req, res);
           });
  http.Get(".*", [&server](const httplib::Request& req, httplib::Response& res) {
    servePage(server, req, res);
  });
}

}  // namespace

Result<ServerHandle> bindServer(Site& site, const ServerOptions& options) {
  ServerHandle server(new PreviewServer(site, options));
  configure(*server);
  const std::string where = options.host + ":" + std::to_string(options.port);
  if (options.port == 0) {
    server->port = server->http.bind_to_any_port(options.host);
    if (server->port <= 0) return fail("cannot listen on " + where);
  } else {
    if (!server->http.bind_to_port(options.host, options.port)) {
      return fail("cannot listen on " + where + " (in use, or not an address of this machine)");
    }
    server->port = options.port;
  }
  return server;
}

int listeningPort(const PreviewServer& server) {
  return server.port;
}

void startServing(PreviewServer& server) {
  server.thread = std::thread([&server] { server.http.listen_after_bind(); });
}

void stopServing(PreviewServer& server) {
  closeSite(server.site);
  server.http.stop();
  if (server.thread.joinable()) server.thread.join();
}

}  // namespace quirel::serve
