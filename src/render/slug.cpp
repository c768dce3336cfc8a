/*
 * Builds slugs in two passes: the first brings each character to ASCII, by substitution, as it
 * stands or through the transliteration table, and the second lower-cases, replaces and trims.
 * "Q&A – Part 1" becomes "QandA - Part 1" and then "qanda-part-1".
 */
#include "render/slug.h"

#include "common/ascii.h"
#include "render/text.h"

namespace quirel::render {

namespace {

#include "render/translit_table.inc"

// Both ends of the range count, hence the + 1; with a shorter table transliterate would read past
// its end.
static_assert(sizeof(kTranslitIndex) / sizeof(kTranslitIndex[0]) ==
              kTranslitLast - kTranslitFirst + 1);

std::string_view transliterate(char32_t c) {
  if (c < kTranslitFirst || c > kTranslitLast) return {};
  unsigned id = kTranslitIndex[c - kTranslitFirst];
  // The text of an id ends where the next one starts, so the start table needs one entry more than
  // there are ids.
  return std::string_view(kTranslitText + kTranslitStart[id],
                          kTranslitStart[id + 1] - kTranslitStart[id]);
}

// The English substitutions that come before transliteration; nullptr when
// the character is left to the table.
const char* substitute(char32_t c) {
  switch (c) {
    case U'&':
      return "and";
    case U'@':
      return "at";
    case U'"':
    case U'\'':
    case U'\u2019':
      // Empty, not nullptr: the character vanishes without leaving a dash, so "don't" gives
      // "dont".
      return "";
    case U'\u2012':
    case U'\u2013':
    case U'\u2014':
    case U'\u2015':
      return "-";
    default:
      return nullptr;
  }
}

bool keepsInSlug(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

}  // namespace

std::string makeSlug(std::string_view text) {
  text = trimSpace(text);

  std::string ascii;
  ascii.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    utf8::Decoded d = utf8::decode(text, at);
    at += d.length;
    if (const char* replacement = substitute(d.codePoint)) {
      ascii += replacement;
    } else if (d.codePoint < 0x80) {
      ascii += static_cast<char>(d.codePoint);
    } else {
      ascii += transliterate(d.codePoint);
    }
  }

  std::string slug;
  slug.reserve(ascii.size());
  for (char c : ascii) {
    c = asciiLower(c);
    if (!keepsInSlug(c)) c = '-';
    if (c == '-' && !slug.empty() && slug.back() == '-') continue;
    slug += c;
  }

  size_t begin = slug.find_first_not_of("-_");
  // Nothing but dashes and underscores gives an empty slug; firstH1Id tests for that and falls
  // back to the file name.
  if (begin == std::string::npos) return {};
  size_t end = slug.find_last_not_of("-_");
  return slug.substr(begin, end - begin + 1);
}

}  // namespace quirel::render
