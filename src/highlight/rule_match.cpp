/*
 * Tries one highlighting rule at one position of a line and reports where the match ends.
 * matchRule switches on the rule's type, decides the short cases itself and hands the longer ones
 * to helpers that return the end, or the given offset when nothing matches. Keyword and regular
 * expression rules can also return a position to skip to. These two build their word sets and
 * compiled patterns on first use and store them for later calls, so matching writes to the rule or
 * its keyword list.
 */
#include "highlight/rule_match.h"

#include "highlight/regex.h"

namespace quirel::highlight {
namespace {

using syntax::RuleType;
using Text = std::u16string_view;

bool isDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}

bool isOctal(char16_t c) {
  return c >= u'0' && c <= u'7';
}

bool isHex(char16_t c) {
  return isDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// A C escape sequence at `offset`: its end, or `offset` when there is none.
int escapedCharEnd(Text text, int offset) {
  const int size = static_cast<int>(text.size());
  // The first unit is read before the length is tested, so `offset` must lie inside the text.
  if (text[offset] != u'\\' || size < offset + 2) return offset;
  switch (text[offset + 1]) {
    case u'a':
    case u'b':
    case u'e':
    case u'f':
    case u'n':
    case u'r':
    case u't':
    case u'v':
    case u'"':
    case u'\'':
    case u'?':
    case u'\\':
      return offset + 2;
    // One or two hex digits belong to the escape: `\x4G` ends after the 4, `\x41B` after the 1.
    // Without a digit there is no escape at all.
    case u'x':
      if (offset + 2 < size && isHex(text[offset + 2])) {
        return offset + 3 < size && isHex(text[offset + 3]) ? offset + 4 : offset + 3;
      }
      return offset;
    case u'0':
    case u'1':
    case u'2':
    case u'3':
    case u'4':
    case u'5':
    case u'6':
    case u'7':
      // Up to three octal digits are taken, so `\0` ends at offset + 2 and `\0123` at offset + 4,
      // leaving the 3 outside.
      if (offset + 2 < size && isOctal(text[offset + 2])) {
        return offset + 3 < size && isOctal(text[offset + 3]) ? offset + 4 : offset + 3;
      }
      return offset + 2;
    default:
      return offset;
  }
}

// `%1` … in the text replaced by the captures, the highest number first.
std::u16string withCaptures(std::u16string text, const Captures& captures, bool quote) {
  // Going down keeps `%1` from eating the start of `%10`. The loop ends at 1, so `%0` is left as
  // it stands.
  for (std::size_t i = captures.size(); i-- > 1;) {
    std::u16string marker = u"%";
    for (char c : std::to_string(i)) marker += static_cast<char16_t>(c);
    const std::u16string replacement = quote ? escapeForPattern(captures[i]) : captures[i];
    // The search resumes behind the inserted text, so a capture that itself contains the marker
    // cannot make this loop run forever.
    for (std::size_t at = text.find(marker); at != std::u16string::npos;
         at = text.find(marker, at + replacement.size())) {
      text.replace(at, marker.size(), replacement);
    }
  }
  return text;
}

bool equalText(Text a, Text b, bool insensitive, const CharTables& chars) {
  // Folding replaces units one for one and never changes the length, so texts of different sizes
  // cannot be equal.
  if (a.size() != b.size()) return false;
  if (!insensitive) return a == b;
  return foldCase(a, chars) == foldCase(b, chars);
}

int matchString(Text pattern, Text text, int offset, bool insensitive, const CharTables& chars) {
  // An empty pattern yields `offset`, which callers read as no match.
  if (offset + pattern.size() <= text.size() &&
      equalText(text.substr(offset, pattern.size()), pattern, insensitive, chars)) {
    return offset + static_cast<int>(pattern.size());
  }
  return offset;
}

bool afterDelimiter(const Rule& rule, Text text, int offset) {
  // The start of the line counts as a boundary, and testing it first keeps the index from going
  // below zero. In `x12` the digits follow a letter, so number rules fail there unless x is a
  // delimiter.
  return offset == 0 || rule.delimiters.contains(text[offset - 1]);
}

// Needs a point with a digit on at least one side: `1.` and `.5` match, while `.` and `1e5` do
// not.
int matchFloat(const Rule& rule, Text text, int offset) {
  const int size = static_cast<int>(text.size());
  if (!afterDelimiter(rule, text, offset)) return offset;
  int end = offset;
  while (end < size && isDigit(text[end])) ++end;
  if (end >= size || text[end] != u'.') return offset;
  ++end;
  while (end < size && isDigit(text[end])) ++end;
  // Only the point itself was consumed, with no digit before or after it.
  if (end == offset + 1) return offset;
  int exponent = end;
  if (exponent >= size || (text[exponent] != u'e' && text[exponent] != u'E')) return end;
  ++exponent;
  if (exponent < size && (text[exponent] == u'+' || text[exponent] == u'-')) ++exponent;
  const int digits = exponent;
  while (exponent < size && isDigit(text[exponent])) ++exponent;
  // An exponent without digits is not part of the number: `1.5e+` ends after the 5.
  return exponent == digits ? end : exponent;
}

int matchCChar(Text text, int offset) {
  const int size = static_cast<int>(text.size());
  // The shortest literal, such as `'a'`, takes three units; `''` is refused.
  if (size < offset + 3 || text[offset] != u'\'' || text[offset + 1] == u'\'') return offset;
  int end = escapedCharEnd(text, offset + 1);
  // No escape was recognised, so one plain unit is taken. A backslash here starts an unknown
  // escape such as `\q` and fails the whole literal.
  if (end == offset + 1) {
    if (text[end] == u'\\') return offset;
    ++end;
  }
  if (end >= size) return offset;
  return text[end] == u'\'' ? end + 1 : offset;
}

int matchCHex(const Rule& rule, Text text, int offset) {
  const int size = static_cast<int>(text.size());
  if (!afterDelimiter(rule, text, offset) || size < offset + 3) return offset;
  if (text[offset] != u'0' || (text[offset + 1] != u'x' && text[offset + 1] != u'X')) return offset;
  if (!isHex(text[offset + 2])) return offset;
  int end = offset + 3;
  while (end < size && isHex(text[end])) ++end;
  return end;
}

// A lone `0` does not match, since a second octal digit is required. `0178` ends after the 7.
int matchCOct(const Rule& rule, Text text, int offset) {
  const int size = static_cast<int>(text.size());
  if (!afterDelimiter(rule, text, offset) || size < offset + 2) return offset;
  if (text[offset] != u'0' || !isOctal(text[offset + 1])) return offset;
  int end = offset + 2;
  while (end < size && isOctal(text[end])) ++end;
  return end;
}

RuleMatch matchKeyword(const Rule& rule, Text text, int offset, const CharTables& chars) {
  int end = offset;
  while (end < static_cast<int>(text.size()) && !rule.delimiters.contains(text[end])) ++end;
  if (end == offset) return {offset};
  const Text word = text.substr(offset, end - offset);
  // The rule sees its list as const, but the lookup sets are filled here on first use. An empty
  // set means not built yet, and both sets live in the list, so rules that point to the same list
  // share them.
  KeywordList& list = const_cast<KeywordList&>(*rule.keywords);
  bool found = false;
  if (rule.insensitive) {
    if (list.folded.empty()) {
      for (const auto& keyword : list.keywords) list.folded.insert(foldCase(keyword, chars));
    }
    found = list.folded.contains(foldCase(word, chars));
  } else {
    if (list.exact.empty()) list.exact.insert(list.keywords.begin(), list.keywords.end());
    found = list.exact.contains(std::u16string(word));
  }
  // No keyword can start inside the word either.
  return found ? RuleMatch{end} : RuleMatch{offset, end};
}

int matchWord(const Rule& rule, Text text, int offset, const CharTables& chars) {
  const int size = static_cast<int>(text.size());
  const int length = static_cast<int>(rule.text.size());
  if (size - offset < length) return offset;
  // The boundary may lie on either side: the unit before the word or the word's own first unit can
  // be the delimiter. The test at the end of the word works the same way.
  if (offset > 0 && !rule.delimiters.contains(text[offset - 1]) &&
      !rule.delimiters.contains(text[offset])) {
    return offset;
  }
  if (!equalText(text.substr(offset, length), rule.text, rule.insensitive, chars)) return offset;
  if (size == offset + length || rule.delimiters.contains(text[offset + length]) ||
      rule.delimiters.contains(text[offset + length - 1])) {
    return offset + length;
  }
  return offset;
}

// Captures are requested from the regex only when the context being switched to has a dynamic rule
// that could use them.
bool targetUsesCaptures(const Rule& rule) {
  const Context* target = rule.context.context;
  if (target == nullptr) return false;
  for (const Rule* other : target->rules) {
    if (other->dynamic) return true;
  }
  return false;
}

RuleMatch matchRegex(Rule& rule, Text text, int offset, const Captures& captures) {
  const auto options = [&] {
    return Regex::Options{rule.insensitive, rule.minimal, targetUsesCaptures(rule)};
  };
  const Regex* regex = nullptr;
  if (rule.dynamic) {
    // Captures are escaped so that they match literally. The expanded pattern is the cache key, so
    // each distinct capture text is compiled once per rule: `%1;` with the capture `EOF` is stored
    // as `EOF;`.
    std::u16string pattern = withCaptures(rule.text, captures, true);
    auto& slot = rule.dynamicRegexes[pattern];
    if (!slot) slot = std::make_unique<Regex>(pattern, options());
    regex = slot.get();
  } else {
    if (!rule.regex) rule.regex = std::make_unique<Regex>(rule.text, options());
    regex = rule.regex.get();
  }
  RegexMatch found = regex->search(text, offset);
  // An empty match ends at `offset` and so counts as none.
  if (found.start == offset) return {found.end, 0, std::move(found.captures)};
  // A match further on becomes the skip position: searching from 3 and finding 10 spares the tries
  // between. Without a match, start is -1, which rules out the rest of the line.
  return {offset, found.start};
}

}  // namespace

// `offset` must be below the line's length, because several cases read the unit there without a
// test.
RuleMatch matchRule(Rule& rule, Text text, int offset, const Captures& captures,
                    const CharTables& chars) {
  const int size = static_cast<int>(text.size());
  switch (rule.type) {
    case RuleType::AnyChar:
      return {rule.text.find(text[offset]) != std::u16string::npos ? offset + 1 : offset};
    case RuleType::DetectChar:
      if (rule.dynamic) {
        const int index = rule.captureIndex;
        // A capture that is missing or empty fails the rule; otherwise only its first unit is
        // compared.
        if (index <= 0 || static_cast<int>(captures.size()) <= index || captures[index].empty()) {
          return {offset};
        }
        return {text[offset] == captures[index][0] ? offset + 1 : offset};
      }
      return {text[offset] == rule.char1 ? offset + 1 : offset};
    case RuleType::Detect2Chars:
      if (size - offset < 2) return {offset};
      return {text[offset] == rule.char1 && text[offset + 1] == rule.char2 ? offset + 2 : offset};
    case RuleType::DetectIdentifier: {
      if (!chars.letter.test(text[offset]) && text[offset] != u'_') return {offset};
      int end = offset + 1;
      while (end < size && (chars.letterOrNumber.test(text[end]) || text[end] == u'_')) ++end;
      return {end};
    }
    case RuleType::DetectSpaces: {
      int end = offset;
      while (end < size && chars.space.test(text[end])) ++end;
      return {end};
    }
    case RuleType::Float:
      return {matchFloat(rule, text, offset)};
    case RuleType::HlCChar:
      return {matchCChar(text, offset)};
    case RuleType::HlCHex:
      return {matchCHex(rule, text, offset)};
    case RuleType::HlCOct:
      return {matchCOct(rule, text, offset)};
    case RuleType::HlCStringChar:
      return {escapedCharEnd(text, offset)};
    // Includes that the loader could not resolve stay in the rule list and match nothing.
    case RuleType::IncludeRules:
      return {offset};
    case RuleType::Int: {
      if (!afterDelimiter(rule, text, offset)) return {offset};
      int end = offset;
      while (end < size && isDigit(text[end])) ++end;
      return {end};
    }
    case RuleType::Keyword:
      return matchKeyword(rule, text, offset, chars);
    case RuleType::LineContinue:
      return {offset == size - 1 && text[offset] == rule.char1 ? offset + 1 : offset};
    case RuleType::RangeDetect: {
      if (size - offset < 2 || text[offset] != rule.char1) return {offset};
      // The search starts behind the opening unit, so both ends may be the same character, as in
      // `"a"`. Without a closing unit on this line there is no match.
      for (int end = offset + 1; end < size; ++end) {
        if (text[end] == rule.char2) return {end + 1};
      }
      return {offset};
    }
    case RuleType::RegExpr:
      return matchRegex(rule, text, offset, captures);
    case RuleType::StringDetect:
      if (rule.dynamic) {
        // Captures go in unescaped, because the result is compared as plain text and not as a
        // pattern.
        return {matchString(withCaptures(rule.text, captures, false), text, offset,
                            rule.insensitive, chars)};
      }
      return {matchString(rule.text, text, offset, rule.insensitive, chars)};
    case RuleType::WordDetect:
      return {matchWord(rule, text, offset, chars)};
  }
  // Reached when the type holds a number outside the enumeration, which the loader's cast does not
  // rule out.
  return {offset};
}

}  // namespace quirel::highlight
