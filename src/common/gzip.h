#pragma once

#include <string>
#include <string_view>

#include "common/error.h"

namespace quirel {

// The bytes as one gzip member (RFC 1952) without a file name or time stamp,
// so that the same input always gives the same output.
Result<std::string> gzipCompress(std::string_view bytes);

}  // namespace quirel
