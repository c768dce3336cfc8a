/*
 * Decodes the syntax data linked into the program and supplies the text conversions that go with
 * it. The reader moves strictly forward, so the order of the reads is the format itself: style,
 * character tables, index, then bodies. syntaxData does this once and keeps the result, with each
 * definition's body left undecoded for the loader. foldCase relies on the folding table read here.
 */
#include "highlight/syntax_data.h"

#include <algorithm>

#include "common/utf8.h"
#include "highlight/syntax_format.h"
#include "highlight/syntax_reader.h"

// The bytes the extraction tool wrote, linked in by syntax_data_blob.S.
extern "C" const char quirel_syntax_data[];
extern "C" const char quirel_syntax_data_end[];

namespace quirel::highlight {
namespace {

// The numbers are distances between boundaries that alternately open and close a range: 48 then 10
// sets units 48 to 57.
void readProperty(SyntaxReader& reader, std::bitset<0x10000>& property) {
  const std::uint64_t count = reader.number();
  std::uint32_t at = 0;
  bool inside = false;
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::uint32_t boundary = at + static_cast<std::uint32_t>(reader.number());
    if (inside) {
      for (std::uint32_t unit = at; unit < boundary && unit < 0x10000; ++unit) property.set(unit);
    }
    at = boundary;
    inside = !inside;
  }
}

void readFolding(SyntaxReader& reader, CharTables& chars) {
  const std::uint64_t count = reader.number();
  chars.folding.reserve(count);
  char32_t point = 0;
  for (std::uint64_t i = 0; i < count; ++i) {
    // Source points are stored as distances from the previous one and targets as they are. Adding
    // up keeps the table in ascending order, which the binary search in fold needs.
    point += static_cast<char32_t>(reader.number());
    chars.folding.emplace_back(point, static_cast<char32_t>(reader.number()));
  }
}

// A reader just past the header, or a broken one when the data is not of
// this version.
SyntaxReader readerAfterMagic() {
  const std::string_view all(quirel_syntax_data,
                             static_cast<std::size_t>(quirel_syntax_data_end - quirel_syntax_data));
  // Without the leading marker the reader gets an empty view.
  SyntaxReader reader(all.substr(all.starts_with("QSYN") ? 4 : all.size()));
  if (reader.number() != syntax::syntaxDataVersion) reader.broken = true;
  return reader;
}

SyntaxData readSyntaxData() {
  SyntaxData data;
  SyntaxReader reader = readerAfterMagic();
  if (reader.broken) return data;
  data.blockStyle = reader.text();
  readProperty(reader, data.chars.space);
  readProperty(reader, data.chars.letter);
  readProperty(reader, data.chars.letterOrNumber);
  readFolding(reader, data.chars);

  struct Span {
    std::uint64_t offset, size;
  };
  std::vector<Span> spans;
  const std::uint64_t count = reader.number();
  for (std::uint64_t i = 0; i < count && !reader.broken; ++i) {
    DefinitionEntry entry;
    entry.name = reader.text();
    const std::uint64_t zigzag = reader.number();
    // Undoes zigzag coding, which keeps small negative numbers short: 0, 1, 2, 3 become 0, -1, 1,
    // -2.
    entry.priority =
        static_cast<std::int64_t>(zigzag >> 1) ^ -static_cast<std::int64_t>(zigzag & 1);
    const std::uint64_t patterns = reader.number();
    for (std::uint64_t p = 0; p < patterns; ++p) entry.patterns.push_back(toUtf16(reader.text()));
    // Braces evaluate from left to right, so the offset is read before the size.
    spans.push_back({reader.number(), reader.number()});
    data.definitions.push_back(std::move(entry));
  }
  const std::string_view bodies = reader.rest();
  for (std::size_t i = 0; i < spans.size(); ++i) {
    // Subtracting avoids the overflow that offset + size could cause. A span out of range leaves
    // its body and those after it empty.
    if (spans[i].offset > bodies.size() || spans[i].size > bodies.size() - spans[i].offset) break;
    data.definitions[i].body = bodies.substr(spans[i].offset, spans[i].size);
  }
  return data;
}

}  // namespace

char32_t CharTables::fold(char32_t point) const {
  if (point < 0x80) return point >= 'A' && point <= 'Z' ? point + 32 : point;
  // A point without an entry folds to itself.
  const auto found =
      std::lower_bound(folding.begin(), folding.end(), point,
                       [](const auto& pair, char32_t key) { return pair.first < key; });
  return found != folding.end() && found->first == point ? found->second : point;
}

std::string_view syntaxBlockStyle() {
  // Works without the other tables because the style comes directly after the version.
  SyntaxReader reader = readerAfterMagic();
  return reader.broken ? std::string_view() : reader.text();
}

const SyntaxData& syntaxData() {
  static const SyntaxData data = readSyntaxData();
  return data;
}

std::u16string foldCase(std::u16string_view text, const CharTables& chars) {
  std::u16string folded(text);
  for (std::size_t i = 0; i < folded.size(); ++i) {
    const char16_t unit = text[i];
    const bool lowSurrogate = unit >= 0xDC00 && unit <= 0xDFFF;
    if (lowSurrogate && i > 0 && text[i - 1] >= 0xD800 && text[i - 1] <= 0xDBFF) {
      const char32_t point =
          0x10000 + ((static_cast<char32_t>(text[i - 1]) - 0xD800) << 10) + (unit - 0xDC00);
      // Only the low half is rewritten; the high surrogate keeps its value. If U+10400 folds to
      // U+10428, DC00 becomes DC28 behind an unchanged D801.
      folded[i] = static_cast<char16_t>(0xDC00 + ((chars.fold(point) - 0x10000) & 0x3FF));
    } else if (unit < 0xD800 || unit > 0xDFFF) {
      folded[i] = static_cast<char16_t>(chars.fold(unit));
    }
  }
  return folded;
}

std::u16string toUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    // Keywords and names are nearly all ASCII, which needs no decoding.
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      out += static_cast<char16_t>(text[i++]);
      continue;
    }
    const auto [point, length] = utf8::decode(text, i);
    i += length;
    if (point >= 0x10000) {
      // Points above the 16-bit range become a surrogate pair: U+1F600 gives D83D DE00.
      out += static_cast<char16_t>(0xD800 + ((point - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((point - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(point);
    }
  }
  return out;
}

}  // namespace quirel::highlight
