/*
 * Judges a request by its method first and its Host header second, using nothing but the arguments
 * and the system's address parser.
 */
#include "request_screen.h"

#include <arpa/inet.h>

namespace quirel::serve {

namespace {

bool isAddressLiteral(std::string_view name) {
  std::string text(name);
  unsigned char bytes[16];
  if (text.size() > 2 && text.front() == '[' && text.back() == ']') {
    return ::inet_pton(AF_INET6, text.substr(1, text.size() - 2).c_str(), bytes) == 1;
  }
  return ::inet_pton(AF_INET, text.c_str(), bytes) == 1;
}

bool hostAllowed(const Listener& listener, std::string_view host) {
  std::string_view name = host;
  // A Host without a port means port 80, so it passes only on a listener at 80; elsewhere the
  // empty text fails the comparison below.
  std::string_view port = listener.port == 80 ? "80" : "";
  // "[::1]:8080" splits into "[::1]" and "8080"; a bare "[::1]" ends in a bracket and stays whole.
  if (size_t colon = host.rfind(':'); colon != std::string_view::npos && !host.ends_with(']')) {
    name = host.substr(0, colon);
    port = host.substr(colon + 1);
  }
  if (port != std::to_string(listener.port)) return false;
  const std::string& listening = listener.host;
  if (name == "localhost" || name == listening || name == "[" + listening + "]") return true;
  const bool wildcard = listening == "0.0.0.0" || listening == "::";
  return wildcard && isAddressLiteral(name);
}

}  // namespace

Verdict screenRequest(const Listener& listener, std::string_view method, std::string_view host) {
  if (method != "GET" && method != "HEAD") return Verdict::WrongMethod;
  if (!hostAllowed(listener, host)) return Verdict::ForeignHost;
  return Verdict::Answer;
}

}  // namespace quirel::serve
