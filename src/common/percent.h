#pragma once

#include <string>
#include <string_view>

namespace quirel {

// "Field%20Notes.md" as "Field Notes.md"; a "%" without two hex digits
// after it stays as it is.
std::string percentDecoded(std::string_view text);

}  // namespace quirel
