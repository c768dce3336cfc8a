#pragma once

#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quirel::highlight {

// What is known of a definition without decoding it: enough to find it by
// name or file name.
struct DefinitionEntry {
  std::string_view name;
  std::int64_t priority = 0;
  std::vector<std::u16string> patterns;
  std::string_view body;
};

// The character classes of UTF-16 units and the case folding the highlighting
// rules rely on, exactly as the definitions' own library sees them.
struct CharTables {
  std::bitset<0x10000> space;
  std::bitset<0x10000> letter;
  std::bitset<0x10000> letterOrNumber;
  std::vector<std::pair<char32_t, char32_t>> folding;  // sorted by the first

  char32_t fold(char32_t point) const;
};

// The syntax data compiled into the program, read once on first use.
struct SyntaxData {
  std::string_view blockStyle;  // declarations of the normal text, uncompacted
  CharTables chars;
  std::vector<DefinitionEntry> definitions;  // in the library's order
};

const SyntaxData& syntaxData();

// The normal text's declarations alone, without reading anything else: all a
// block of plain text needs.
std::string_view syntaxBlockStyle();

// Case folding of UTF-16 text, unit by unit, a low surrogate folded together
// with the high one before it.
std::u16string foldCase(std::u16string_view text, const CharTables& chars);

}  // namespace quirel::highlight
