#pragma once

#include <string>
#include <string_view>

namespace quirel {

// Base64 with the standard alphabet, "=" padding and no line breaks.
std::string base64Encode(std::string_view bytes);

}  // namespace quirel
