#include "highlight/utf16_text.h"

#include <utility>

namespace quirel::highlight {
namespace {

constexpr char32_t replacement = 0xFFFD;

// The code point at `at` and its length; a malformed sequence is the
// replacement character for its first byte alone.
std::pair<char32_t, std::size_t> codePointAt(std::string_view bytes, std::size_t at) {
  const auto lead = static_cast<unsigned char>(bytes[at]);
  if (lead < 0x80) return {lead, 1};
  std::size_t length = 0;
  char32_t point = 0;
  char32_t smallest = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, point = lead & 0x1F, smallest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, point = lead & 0x0F, smallest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, point = lead & 0x07, smallest = 0x10000;
  } else {
    return {replacement, 1};
  }
  if (at + length > bytes.size()) return {replacement, 1};
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(bytes[at + i]);
    if ((next & 0xC0) != 0x80) return {replacement, 1};
    point = (point << 6) | (next & 0x3F);
  }
  const bool surrogate = point >= 0xD800 && point <= 0xDFFF;
  if (point < smallest || point > 0x10FFFF || surrogate) return {replacement, 1};
  return {point, length};
}

}  // namespace

Utf16Text decodeUtf8(std::string_view bytes) {
  Utf16Text text;
  text.units.reserve(bytes.size());
  text.byteOffset.reserve(bytes.size() + 1);
  for (std::size_t at = 0; at < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    if (lead < 0x80) {
      text.units += static_cast<char16_t>(lead);
      text.byteOffset.push_back(at++);
      continue;
    }
    const auto [point, length] = codePointAt(bytes, at);
    if (point >= 0x10000) {
      text.units += static_cast<char16_t>(0xD800 + ((point - 0x10000) >> 10));
      text.units += static_cast<char16_t>(0xDC00 + ((point - 0x10000) & 0x3FF));
      text.byteOffset.push_back(at);
    } else {
      text.units += static_cast<char16_t>(point);
    }
    text.byteOffset.push_back(at);
    at += length;
  }
  text.byteOffset.push_back(bytes.size());
  return text;
}

}  // namespace quirel::highlight
