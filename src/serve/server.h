#pragma once

#include <memory>
#include <string>

#include "common/error.h"
#include "serve/site.h"

// The preview server: the site's pages over HTTP, and a stream of change
// events per page.
namespace quirel::serve {

struct ServerOptions {
  std::string host = "127.0.0.1";
  int port = 8080;  // 0: any free port
};

struct PreviewServer;
struct PreviewServerDeleter {
  void operator()(PreviewServer* server) const;
};
using ServerHandle = std::unique_ptr<PreviewServer, PreviewServerDeleter>;

// Binds the listening socket; requests wait until startServing.
Result<ServerHandle> bindServer(Site& site, const ServerOptions& options);

// The port the server listens on (the one taken when 0 was asked for).
int listeningPort(const PreviewServer& server);

// Answers requests on a thread of its own until stopServing.
void startServing(PreviewServer& server);

// Closes the site's event streams and waits for every connection to end.
void stopServing(PreviewServer& server);

}  // namespace quirel::serve
