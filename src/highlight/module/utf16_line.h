#pragma once

#include <QString>
#include <cstddef>
#include <string_view>
#include <vector>

namespace quirel::highlight::module {

// One line of code as the highlighter reads it, with the way back from its
// UTF-16 positions to the bytes of the original. Bytes that are not valid
// UTF-8 become one U+FFFD each, so every position still maps to a byte and
// the output can keep the original bytes untouched.
struct Utf16Line {
  QString text;
  // byteOffset[i] is the byte where UTF-16 unit i starts (both units of a
  // surrogate pair point at the start of their code point); one extra entry
  // holds the line's byte length.
  std::vector<std::size_t> byteOffset;
};

Utf16Line decodeLine(std::string_view bytes);

}  // namespace quirel::highlight::module
