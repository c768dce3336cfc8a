#include "common/utf8.h"

namespace quirel::utf8 {

namespace {

// Start of the UTF-8 sequence that ends just before byte `end`, found by
// stepping back over at most three continuation bytes.
size_t lastSequenceStart(std::string_view text, size_t end) {
  size_t start = end - 1;
  while (start > 0 && end - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) {
    --start;
  }
  return start;
}

}  // namespace

Decoded decode(std::string_view text, size_t at) {
  constexpr Decoded kInvalid{U'\uFFFD', 1};
  auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(at);
  if (lead < 0x80) return {lead, 1};
  size_t length;
  char32_t value;
  char32_t minimum;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, value = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, value = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, value = lead & 0x07, minimum = 0x10000;
  } else {
    return kInvalid;
  }
  if (at + length > text.size()) return kInvalid;
  for (size_t i = 1; i < length; ++i) {
    unsigned char next = byte(at + i);
    if ((next & 0xC0) != 0x80) return kInvalid;
    value = (value << 6) | (next & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not characters.
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return kInvalid;
  return {value, length};
}

Decoded decodeBefore(std::string_view text, size_t end) {
  const size_t start = lastSequenceStart(text, end);
  const Decoded decoded = decode(text, start);
  if (start + decoded.length != end) return {U'\uFFFD', 1};
  return decoded;
}

bool isSpace(char32_t c) {
  switch (c) {
    case U'\t':
    case U'\n':
    case U'\v':
    case U'\f':
    case U'\r':
    case U' ':
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

std::string_view trimSpace(std::string_view text) {
  size_t begin = 0;
  while (begin < text.size()) {
    Decoded d = decode(text, begin);
    if (!isSpace(d.codePoint)) break;
    begin += d.length;
  }
  size_t end = text.size();
  while (end > begin) {
    Decoded d = decodeBefore(text, end);
    if (!isSpace(d.codePoint)) break;
    end -= d.length;
  }
  return text.substr(begin, end - begin);
}

}  // namespace quirel::utf8
