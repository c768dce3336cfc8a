#pragma once

#include <string>
#include <string_view>

#include "common/error.h"

namespace quirel::images {

// An image reference taken apart by the generic URI rules. Only what the
// image code needs is kept: the scheme to tell web images from files, and the
// decoded path whose last element names a download's local copy.
struct UrlReference {
  std::string scheme;  // lower-cased; empty for a reference without one
  std::string path;    // percent-decoded; query and fragment excluded
};

// Rejects a reference holding a control character, a "%" not followed by two
// hexadecimal digits, a leading ":", or (without a scheme) a ":" in its first
// path segment. The error names the reference.
Result<UrlReference> parseUrlReference(std::string_view reference);

// The URL as it goes out in a request: blanks, and bytes outside ASCII after
// the host, which a URL cannot hold as they are, percent-encoded; everything
// else as written.
std::string requestUrl(std::string_view reference);

// The text in double quotes, with backslash escapes for quotes, backslashes
// and bytes that are not printable ASCII.
std::string quotedText(std::string_view text);

}  // namespace quirel::images
