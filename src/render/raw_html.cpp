/*
 * Prepares the writer's raw HTML and link addresses for a page. Tag filtering copies the input in
 * stretches and changes only the "<" of a matching tag; address escaping goes byte by byte. Both
 * are single passes that keep no state between calls.
 */
#include "render/raw_html.h"

#include <array>
#include <cctype>

#include "common/ascii.h"

namespace quirel::render {

namespace {

constexpr std::array<std::string_view, 9> kDisallowedTags = {
    "title", "textarea", "style", "xmp", "iframe", "noembed", "noframes", "script", "plaintext"};

// Whether the "<" at `at` starts a start or end tag of a disallowed element:
// the name must end at a blank, ">" or "/>".
bool startsDisallowedTag(std::string_view html, size_t at) {
  size_t name = at + 1;
  if (name < html.size() && html[name] == '/') ++name;
  size_t end = name;
  while (end < html.size() && std::isalnum(static_cast<unsigned char>(html[end]))) ++end;
  // Returning here keeps the read of html[end] below in bounds.
  if (end == html.size()) return false;
  const char next = html[end];
  const bool ends = next == '>' || next == ' ' || next == '\t' || next == '\n' || next == '\r' ||
                    next == '\f' || (next == '/' && end + 1 < html.size() && html[end + 1] == '>');
  if (!ends) return false;
  const std::string_view tag = html.substr(name, end - name);
  for (std::string_view disallowed : kDisallowedTags) {
    if (equalsIgnoringCase(tag, disallowed)) return true;
  }
  return false;
}

bool isAddressByte(unsigned char c) {
  if (std::isalnum(c)) return true;
  // "%" is in the set so that an escape already there, such as %20, does not turn into %2520.
  static constexpr std::string_view kSafe = "-_.+!*(),%#@?=;:/$~";
  return kSafe.find(static_cast<char>(c)) != std::string_view::npos;
}

}  // namespace

void appendFilteredHtml(std::string& out, std::string_view html) {
  size_t start = 0;
  for (size_t at = html.find('<'); at != std::string_view::npos; at = html.find('<', at + 1)) {
    if (!startsDisallowedTag(html, at)) continue;
    // start is the first byte not yet copied. With a "<" to replace at 1, byte 0 and the reference
    // go out, start becomes 2, and the tail from there follows after the loop.
    out.append(html.substr(start, at - start));
    out += "&lt;";
    start = at + 1;
  }
  out.append(html.substr(start));
}

std::string escapeHref(std::string_view url) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(url.size());
  for (const char byte : url) {
    const auto c = static_cast<unsigned char>(byte);
    if (c == '&') {
      out += "&amp;";
    } else if (c == '\'') {
      out += "&#x27;";
    } else if (isAddressByte(c)) {
      out += byte;
    } else {
      // One byte gives three characters, high half first: a space, 0x20, has the halves 2 and 0
      // and becomes %20.
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace quirel::render
