#pragma once

#include <string>

#include "common/error.h"

namespace quirel::images {

// The data URI of a local image file: TIFF-named files (".tif", ".tiff", any
// case) are decoded by their content and re-encoded as PNG; every other file
// is embedded byte for byte under the MIME type of its extension. Failures
// are logged at debug level and returned.
Result<std::string> encodeImage(const std::string& localPath);

// The data URI of an SVG drawing as text, percent-encoding only what would
// end or corrupt the URI inside a double-quoted attribute: "%", "#", the
// double quote, tab, carriage return and line feed.
Result<std::string> inlineImage(const std::string& localPath);

}  // namespace quirel::images
