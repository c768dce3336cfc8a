/*
 * Splits a code block's info string into a language and extras, all or nothing. readCodeInfo()
 * takes words off the front with nextWord() and hands them to readExtra(), which fills the
 * CodeInfo as it goes. If one word fails, the half-filled record is dropped and allLanguage()
 * returns the whole string as the language. readGroup() uses nextWord() again inside braces, so
 * quoted titles may hold blanks there too.
 */
#include "markdown/code_info.h"

#include <charconv>
#include <optional>

#include "common/utf8.h"

namespace quirel::markdown {
namespace {

CodeInfo allLanguage(std::string_view whole) {
  CodeInfo info;
  info.language = std::string(whole);
  return info;
}

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

// The next word of the info string: a {...} group, or a run of non-blanks
// in which a double-quoted value may hold blanks.
std::string_view nextWord(std::string_view& rest) {
  // The word is cut from rest, so repeated calls move forward; an empty result means nothing is
  // left.
  size_t begin = 0;
  while (begin < rest.size() && isBlank(rest[begin])) ++begin;
  size_t end = begin;
  if (end < rest.size() && rest[end] == '{') {
    const size_t close = rest.find('}', end);
    // An unclosed group takes all that remains. It cannot end in '}', so readExtra() refuses it.
    end = close == std::string_view::npos ? rest.size() : close + 1;
  } else {
    bool quoted = false;
    for (; end < rest.size() && (quoted || !isBlank(rest[end])); ++end) {
      if (rest[end] == '"') quoted = !quoted;
    }
  }
  std::string_view word = rest.substr(begin, end - begin);
  rest.remove_prefix(end);
  return word;
}

std::optional<int> lineNumber(std::string_view text) {
  int number = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  // Comparing end refuses trailing characters, so "7x" is not read as 7. Overflow arrives as an
  // error, and 0 is refused because lines count from 1.
  if (error != std::errc() || end != text.data() + text.size() || number < 1) return std::nullopt;
  return number;
}

// "2-4", "7": one range of lines.
bool readRange(std::string_view piece, CodeInfo& info) {
  const size_t dash = piece.find('-');
  // Without a dash, substr() takes the whole piece and last copies first: "7" becomes (7, 7). "2-"
  // and "4-2" are refused.
  const auto first = lineNumber(piece.substr(0, dash));
  const auto last = dash == std::string_view::npos ? first : lineNumber(piece.substr(dash + 1));
  if (!first || !last || *last < *first) return false;
  info.marked.emplace_back(*first, *last);
  return true;
}

// Ranges apart by commas or blanks: "2-4,7" or "2-4 7".
bool readRanges(std::string_view text, CodeInfo& info) {
  bool any = false;
  while (!text.empty()) {
    const size_t end = text.find_first_of(", ");
    const std::string_view piece = text.substr(0, end);
    // In "2-4, 7" the comma and the blank each end a piece, which leaves an empty one between them
    // to skip.
    if (!piece.empty()) {
      // Ranges added before the failure stay in info; readCodeInfo() discards that record.
      if (!readRange(piece, info)) return false;
      any = true;
    }
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return any;
}

std::optional<std::string_view> quotedValue(std::string_view word, std::string_view key) {
  // The two extra characters are the quotes. Without this check, the single quote in title=" would
  // count as both the opening and the closing one.
  if (!word.starts_with(key) || word.size() < key.size() + 2) return std::nullopt;
  std::string_view value = word.substr(key.size());
  if (value.front() != '"' || value.back() != '"') return std::nullopt;
  return value.substr(1, value.size() - 2);
}

// A {...} group: classes such as .numberLines, and line ranges.
bool readGroup(std::string_view group, CodeInfo& info) {
  // Relies on readExtra() having checked both braces, so the size is at least 2.
  std::string_view rest = group.substr(1, group.size() - 2);
  bool any = false;
  for (std::string_view word = nextWord(rest); !word.empty(); word = nextWord(rest)) {
    // Tested before the general class branch, which would otherwise take .numberLines as the
    // language.
    if (word == ".numberLines" || word == ".number-lines" || word == "linenos") {
      info.numbered = true;
    } else if (auto title = quotedValue(word, "title=")) {
      info.title = *title;
    } else if (word.front() == '.' && word.size() > 1 && info.language.empty()) {
      // Only the first such class fits, and only if no language was set before. A further one
      // falls through to readRanges(), which refuses it.
      info.language = word.substr(1);  // {.python .numberLines}
    } else if (!readRanges(word, info)) {
      return false;
    }
    any = true;
  }
  return any;
}

// One word of extras; false for a word that is none.
bool readExtra(std::string_view word, CodeInfo& info) {
  if (word.front() == '{') return word.back() == '}' && readGroup(word, info);
  if (word == "linenos") {
    info.numbered = true;
    return true;
  }
  if (auto lines = quotedValue(word, "hl_lines=")) return readRanges(*lines, info);
  if (auto title = quotedValue(word, "title=")) {
    info.title = *title;
    return !title->empty();
  }
  return false;
}

}  // namespace

CodeInfo readCodeInfo(std::string_view info) {
  CodeInfo read;
  const std::string_view whole = utf8::trimSpace(info);
  std::string_view rest = whole;
  std::string_view first = nextWord(rest);
  bool anyExtra = false;
  if (!first.empty() &&
      (first.front() == '{' || first.find('=') != std::string_view::npos || first == "linenos")) {
    // Rewinds so that the loop reads the first word again, this time as an extra.
    rest = whole;  // no language, extras only
  } else {
    read.language = first;
  }
  for (std::string_view word = nextWord(rest); !word.empty(); word = nextWord(rest)) {
    // One unknown word undoes everything: "go linenos foo" yields that whole string as the
    // language, with numbering off.
    if (!readExtra(word, read)) return allLanguage(whole);
    anyExtra = true;
  }
  if (!anyExtra) return allLanguage(whole);
  return read;
}

bool hasCodeExtras(std::string_view info) {
  const CodeInfo read = readCodeInfo(info);
  // The language does not count, so "{.python}" alone gives false.
  return read.numbered || !read.marked.empty() || !read.title.empty();
}

bool isMarked(const CodeInfo& info, int line) {
  for (const auto& [first, last] : info.marked) {
    if (line >= first && line <= last) return true;
  }
  return false;
}

}  // namespace quirel::markdown
