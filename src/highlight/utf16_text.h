#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quirel::highlight {

// A line of code as UTF-16, the unit the definitions count columns and
// characters in, with the byte offset in the original UTF-8 of each unit
// (both units of a surrogate pair point at the same character) and one more
// for the end. A malformed byte becomes U+FFFD on its own.
struct Utf16Text {
  std::u16string units;
  std::vector<std::size_t> byteOffset;
};

Utf16Text decodeUtf8(std::string_view bytes);

}  // namespace quirel::highlight
