#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The one UTF-8 decoder, for the few rules that look at code points.
namespace quirel::utf8 {

// One code point decoded from UTF-8. A malformed or truncated sequence yields
// U+FFFD and consumes one byte, so decoding always makes progress.
struct Decoded {
  char32_t codePoint;
  size_t length;
};
Decoded decode(std::string_view text, size_t at);

// The code point whose sequence ends just before byte `end` (> 0), read the
// same way: U+FFFD of length 1 when the bytes there are not a whole sequence.
Decoded decodeBefore(std::string_view text, size_t end);

// A malformed byte, as opposed to a U+FFFD written in the text (3 bytes).
inline bool isMalformed(Decoded decoded) {
  return decoded.codePoint == U'\uFFFD' && decoded.length == 1;
}

// Appends the code point's UTF-8 sequence.
void append(std::string& out, char32_t codePoint);

// The line, counted from 1, of the first byte that is not part of a UTF-8
// sequence; 0 when the whole text is UTF-8.
size_t firstMalformedLine(std::string_view text);

// The text read as Windows-1252, in UTF-8. The five bytes that code page
// leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the C1 controls of
// the same value, so that no byte is lost or replaced.
std::string fromWindows1252(std::string_view text);

// Unicode white space: the ASCII blanks plus U+0085, U+00A0, U+1680,
// U+2000-U+200A, U+2028, U+2029, U+202F, U+205F and U+3000.
bool isSpace(char32_t codePoint);

// The text without Unicode white space at either end.
std::string_view trimSpace(std::string_view text);

}  // namespace quirel::utf8
