#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quirel {

// Base64 with the standard alphabet, "=" padding and no line breaks.
std::string base64Encode(std::string_view bytes);

// The bytes of a Base64 text in the same alphabet, padding optional;
// nothing for a text with any other character or a stray length.
std::optional<std::string> base64Decode(std::string_view text);

}  // namespace quirel
