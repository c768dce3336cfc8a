#pragma once

#include <string>
#include <string_view>

namespace quirel::images {

// The extension of the path's last element ("/" and "\" both separate),
// lower-cased, dot included; empty when the last element has no ".".
std::string lowerExtension(std::string_view path);

// The MIME type for an extension (dot included, any case);
// "application/octet-stream" for one without a row.
std::string_view mimeTypeForExtension(std::string_view extension);

}  // namespace quirel::images
