#pragma once

#include <string>
#include <string_view>

// Small text helpers shared by the renderer's files.
namespace quirel::render {

// One code point decoded from UTF-8. A malformed or truncated sequence yields
// U+FFFD and consumes one byte, so decoding always makes progress.
struct Decoded {
  char32_t codePoint;
  size_t length;
};
Decoded decodeUtf8(std::string_view text, size_t at);

// Unicode white space: the ASCII blanks plus U+0085, U+00A0, U+1680,
// U+2000-U+200A, U+2028, U+2029, U+202F, U+205F and U+3000.
bool isUnicodeSpace(char32_t codePoint);

// The text without Unicode white space at either end.
std::string_view trimSpace(std::string_view text);

// Escapes "&", "'", "<", ">" and '"' for code shown as text.
std::string escapeCode(std::string_view text);

// Escapes "&", "<" and ">", enough for element content.
std::string escapeText(std::string_view text);
void appendEscapedText(std::string& out, std::string_view text);

// Escapes "&", "<", ">" and '"' for a double-quoted attribute value.
std::string escapeAttribute(std::string_view text);

}  // namespace quirel::render
