#pragma once

#include <string>
#include <string_view>

// What the preview server refuses before any page is looked up. Kept apart
// from the HTTP library so that it can be called, and fuzzed, on its own.
namespace quirel::serve {

struct Listener {
  std::string host;  // the address listened on, as given
  int port = 0;
};

enum class Verdict { Answer, WrongMethod, ForeignHost };

// Only GET and HEAD, and only for a Host header that names this server: a
// name that resolves elsewhere is refused even when it reached us, as an
// address literal cannot be rebound and a name can. On a wildcard listener
// every address literal is fine.
Verdict screenRequest(const Listener& listener, std::string_view method, std::string_view host);

}  // namespace quirel::serve
