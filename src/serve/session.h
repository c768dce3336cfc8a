#pragma once

#include <functional>
#include <string>

#include "common/error.h"
#include "serve/project.h"
#include "serve/server.h"

// The two long-running modes: write pages again as their files change, or
// serve them from memory and reload the open tabs. Both end on Ctrl+C.
namespace quirel::serve {

// Writes one page whole; the command line decides how.
using PageWriter = std::function<Status(const std::string& path, const std::string& page)>;

// Renders and writes every page, then again each page whose files change.
// A page that fails is logged and its file left as it was.
Status watchAndWrite(Project& project, const PageWriter& write);

struct ServeOptions {
  ServerOptions server;
  bool open = false;  // open the address in the user's browser
};

Status serveProject(Project& project, const ServeOptions& options);

}  // namespace quirel::serve
