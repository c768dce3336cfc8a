/*
 * Decodes and encodes UTF-8 one code point at a time, and builds the line check, the Windows-1252
 * conversion and the trimming on that. decode is the single place that judges whether a sequence
 * is valid; decodeBefore finds a likely start and leaves the verdict to it. Bad bytes come back as
 * a replacement character of length 1, so loops that advance by the length cannot stall.
 */
#include "common/utf8.h"

namespace quirel::utf8 {

namespace {

// Start of the UTF-8 sequence that ends just before byte `end`, found by
// stepping back over at most three continuation bytes.
size_t lastSequenceStart(std::string_view text, size_t end) {
  // `end` must be above 0, or this wraps around.
  size_t start = end - 1;
  while (start > 0 && end - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) {
    --start;
  }
  return start;
}

}  // namespace

Decoded decode(std::string_view text, size_t at) {
  // Length 1 even when a longer sequence fails, so that decoding resumes at the very next byte,
  // which may start a valid character.
  constexpr Decoded kInvalid{U'\uFFFD', 1};
  auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(at);
  if (lead < 0x80) return {lead, 1};
  size_t length;
  char32_t value;
  // The smallest value that needs this many bytes. C0 80 would decode to 0, which is below 0x80,
  // and is refused as overlong.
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
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    value = (value << 6) | (next & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not characters.
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return kInvalid;
  return {value, length};
}

Decoded decodeBefore(std::string_view text, size_t end) {
  const size_t start = lastSequenceStart(text, end);
  const Decoded decoded = decode(text, start);
  // The sequence found may stop short of `end`: in "a" followed by a stray 0x80, stepping back
  // reaches "a", whose length of 1 does not cover the stray byte.
  if (start + decoded.length != end) return {U'\uFFFD', 1};
  return decoded;
}

void append(std::string& out, char32_t c) {
  auto add = [&](unsigned value) { out += static_cast<char>(value); };
  if (c < 0x80) {
    add(c);
  } else if (c < 0x800) {
    // The lead byte carries the top bits and the next one the low six: U+00E9 becomes C3 A9.
    add(0xC0 | (c >> 6));
    add(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    add(0xE0 | (c >> 12));
    add(0x80 | ((c >> 6) & 0x3F));
    add(0x80 | (c & 0x3F));
  } else {
    add(0xF0 | (c >> 18));
    add(0x80 | ((c >> 12) & 0x3F));
    add(0x80 | ((c >> 6) & 0x3F));
    add(0x80 | (c & 0x3F));
  }
}

size_t firstMalformedLine(std::string_view text) {
  size_t line = 1;
  for (size_t at = 0; at < text.size();) {
    const Decoded decoded = decode(text, at);
    if (isMalformed(decoded)) return line;
    // Counted only after the validity check, so a bad byte right after a line break is reported on
    // the new line.
    if (text[at] == '\n') ++line;
    at += decoded.length;
  }
  return 0;
}

std::string fromWindows1252(std::string_view text) {
  // 0x80 to 0x9F; from 0xA0 on, the byte's value is its code point.
  static constexpr char16_t kHigh[32] = {
      0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
  };
  std::string out;
  // A guess at the growth, as bytes from 0x80 on take two or three bytes in UTF-8; the string
  // still grows if it falls short.
  out.reserve(text.size() + text.size() / 4);
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    append(out, byte >= 0x80 && byte < 0xA0 ? kHigh[byte - 0x80] : byte);
  }
  return out;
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
  // Stopping at `begin` keeps `end` above 0 for decodeBefore, and text that is all white space
  // comes out empty.
  while (end > begin) {
    Decoded d = decodeBefore(text, end);
    if (!isSpace(d.codePoint)) break;
    end -= d.length;
  }
  return text.substr(begin, end - begin);
}

}  // namespace quirel::utf8
