/*
 * Decodes a line of UTF-8 into UTF-16 and records for each unit the byte it came from. decodeLine
 * steps through the bytes with decodeAt, which consumes at least one byte per call, so malformed
 * input cannot stall the loop.
 */
#include "utf16_line.h"

namespace quirel::highlight::module {
namespace {

constexpr char32_t replacementCharacter = 0xFFFD;

bool isContinuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

// The code point starting at bytes[at] and its length in bytes; a malformed
// sequence yields the replacement character for its first byte alone.
std::pair<char32_t, std::size_t> decodeAt(std::string_view bytes, std::size_t at) {
  const auto lead = static_cast<unsigned char>(bytes[at]);
  if (lead < 0x80) return {lead, 1};
  std::size_t length = 0;
  char32_t point = 0;
  // The smallest code point that needs this many bytes; anything below it is an overlong form,
  // such as C0 80 for 0, and is rejected at the end.
  char32_t minimum = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, point = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, point = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, point = lead & 0x07, minimum = 0x10000;
  } else {
    return {replacementCharacter, 1};
  }
  if (at + length > bytes.size()) return {replacementCharacter, 1};
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(bytes[at + i]);
    if (!isContinuation(next)) return {replacementCharacter, 1};
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    point = (point << 6) | (next & 0x3F);
  }
  const bool surrogate = point >= 0xD800 && point <= 0xDFFF;
  if (point < minimum || point > 0x10FFFF || surrogate) return {replacementCharacter, 1};
  return {point, length};
}

}  // namespace

Utf16Line decodeLine(std::string_view bytes) {
  Utf16Line line;
  // The byte count is an upper bound: no sequence yields more units than it has bytes, as four
  // bytes become two units at most.
  line.text.reserve(static_cast<int>(bytes.size()));
  line.byteOffset.reserve(bytes.size() + 1);
  for (std::size_t at = 0; at < bytes.size();) {
    const auto [point, length] = decodeAt(bytes, at);
    if (point >= 0x10000) {
      // U+1F600 leaves 0xF600 here; its upper ten bits, 0x3D, give D83D and its lower ten, 0x200,
      // give DE00.
      const char32_t shifted = point - 0x10000;
      line.text.append(QChar(static_cast<char16_t>(0xD800 + (shifted >> 10))));
      line.text.append(QChar(static_cast<char16_t>(0xDC00 + (shifted & 0x3FF))));
      line.byteOffset.push_back(at);
      line.byteOffset.push_back(at);
    } else {
      line.text.append(QChar(static_cast<char16_t>(point)));
      line.byteOffset.push_back(at);
    }
    at += length;
  }
  line.byteOffset.push_back(bytes.size());
  return line;
}

}  // namespace quirel::highlight::module
