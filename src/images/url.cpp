/*
 * Checks and splits image references, and prepares them for a request or for an error message.
 * parseUrlReference validates the whole text before it takes anything apart, and decodes the path
 * only once the delimiters have been found. Its rejections pass through quotedText, so a control
 * character in the reference shows up as an escape in the error. requestUrl works on the raw text
 * and does not validate it.
 */
#include "images/url.h"

#include <algorithm>
#include <cstdio>

#include "common/ascii.h"
#include "common/uri.h"

namespace quirel::images {

namespace {

std::unexpected<Error> rejected(std::string_view reference, std::string_view reason) {
  return fail("invalid image reference " + quotedText(reference) + ": " + std::string(reason));
}

}  // namespace

// Existing "%" escapes pass through untouched, so nothing is encoded twice. A blank becomes "%20"
// anywhere; in the path, the UTF-8 bytes C3 A9 become "%C3%A9".
std::string requestUrl(std::string_view reference) {
  constexpr char kHex[] = "0123456789ABCDEF";
  // A host outside ASCII is the HTTP client's to convert, so bytes outside
  // ASCII are encoded from the path on only.
  const size_t authority = reference.find("//");
  // Index from which bytes outside ASCII are encoded: 0 without "//", otherwise the first "/", "?"
  // or "#" after the host. With none of these it is the full length, so only blanks are encoded.
  const size_t path =
      authority == std::string_view::npos
          ? 0
          : std::min(reference.find_first_of("/?#", authority + 2), reference.size());
  std::string out;
  out.reserve(reference.size());
  for (size_t i = 0; i < reference.size(); ++i) {
    const auto c = static_cast<unsigned char>(reference[i]);
    if (c == ' ' || (c >= 0x80 && i >= path)) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string quotedText(std::string_view text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20 || c == 0x7F) {
          char buffer[8];
          std::snprintf(buffer, sizeof buffer, "\\x%02x", c);
          out += buffer;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
  return out;
}

Result<UrlReference> parseUrlReference(std::string_view reference) {
  // Covers the query and fragment too, although both are dropped later. For "%4" at the end, i + 2
  // equals the size and the escape is rejected before the digits are read.
  for (size_t i = 0; i < reference.size(); ++i) {
    const auto c = static_cast<unsigned char>(reference[i]);
    if (c < 0x20 || c == 0x7F) return rejected(reference, "control character in reference");
    if (c == '%') {
      if (i + 2 >= reference.size()) {
        return rejected(reference, "bad percent escape " + quotedText(reference.substr(i)));
      }
      if (hexDigitValue(reference[i + 1]) < 0 || hexDigitValue(reference[i + 2]) < 0) {
        return rejected(reference, "bad percent escape " + quotedText(reference.substr(i, 3)));
      }
    }
  }
  if (!reference.empty() && reference.front() == ':') {
    return rejected(reference, "missing scheme before \":\"");
  }

  UrlReference result;
  std::string_view rest = reference;
  const std::string_view scheme = uriScheme(reference);
  if (!scheme.empty()) {
    result.scheme = asciiLowered(scheme);
    rest.remove_prefix(scheme.size() + 1);
  }
  rest = rest.substr(0, rest.find('#'));
  rest = rest.substr(0, rest.find('?'));

  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    const size_t slash = rest.find('/');
    // The host is skipped; a reference that ends with it has an empty path.
    rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash);
  } else if (result.scheme.empty()) {
    const std::string_view firstSegment = rest.substr(0, rest.find('/'));
    if (firstSegment.find(':') != std::string_view::npos) {
      return rejected(reference, "\":\" in the first path segment of a reference without scheme");
    }
  }
  // Decoding comes last so that an escaped delimiter stays part of the path: "//h/a%3Fb?c" gives
  // "/a?b".
  result.path = percentDecoded(rest);
  return result;
}

}  // namespace quirel::images
