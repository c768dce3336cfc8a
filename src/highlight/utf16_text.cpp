/*
 * Converts UTF-8 to UTF-16 and keeps, for each unit, the byte where its character starts, so a
 * position counted in units leads back to the original bytes.
 */
#include "highlight/utf16_text.h"

#include "common/utf8.h"

namespace quirel::highlight {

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
    const auto [point, length] = utf8::decode(bytes, at);
    if (point >= 0x10000) {
      // U+1F600 at byte 3 becomes D83D DE00; the push here and the shared one below both record 3.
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
