/*
 * Walks CSS text byte by byte, without building a tree, to find at-rule blocks and to cut a
 * block's body into declarations. The scans lean on skipOpaque, which steps over comments, strings
 * and escapes, so that braces, semicolons and at-signs inside those don't count. Results are
 * offsets or views into the caller's text, which must outlive the views; only declarationName
 * builds a new string.
 */
#include "page/css_scan.h"

#include "common/ascii.h"

namespace quirel::page {
namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool isNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_' || static_cast<unsigned char>(c) >= 0x80;
}

// When a comment, a string or an escape starts at `at`, the offset after it;
// otherwise `at` itself. Unclosed ones run to the end of the text.
std::size_t skipOpaque(std::string_view css, std::size_t at) {
  char c = css[at];
  if (c == '/' && at + 1 < css.size() && css[at + 1] == '*') {
    std::size_t close = css.find("*/", at + 2);
    return close == std::string_view::npos ? css.size() : close + 2;
  }
  // An escape is the backslash and one byte more; the min covers a backslash that ends the text.
  if (c == '\\') return std::min(at + 2, css.size());
  if (c == '"' || c == '\'') {
    // A raw newline ends the string too, so a missing quote doesn't swallow the rules on later
    // lines.
    std::size_t i = at + 1;
    while (i < css.size() && css[i] != c && css[i] != '\n') i += css[i] == '\\' ? 2 : 1;
    return std::min(i + 1, css.size());
  }
  return at;
}

bool namedAt(std::string_view css, std::size_t at, std::string_view name) {
  // The extra byte is the "@" at `at`; this check also keeps the loop below inside the text.
  if (css.size() - at < name.size() + 1) return false;
  for (std::size_t i = 0; i < name.size(); ++i)
    if (asciiLower(css[at + 1 + i]) != name[i]) return false;
  std::size_t after = at + 1 + name.size();
  // For the name "font-face", "@font-face{" matches and "@font-face-x{" does not.
  return after == css.size() || !isNameChar(css[after]);
}

// The offset just after the brace that closes the block opened before `at`.
std::size_t blockEnd(std::string_view css, std::size_t at) {
  // Starts at one because `at` already stands past the opening brace.
  int depth = 1;
  while (at < css.size()) {
    if (std::size_t next = skipOpaque(css, at); next != at) {
      at = next;
      continue;
    }
    if (css[at] == '{') ++depth;
    if (css[at] == '}' && --depth == 0) return at + 1;
    ++at;
  }
  return css.size();
}

}  // namespace

std::optional<CssBlockRule> findBlockRule(std::string_view css, std::string_view name,
                                          std::size_t from) {
  std::size_t at = from;
  while (at < css.size()) {
    if (std::size_t next = skipOpaque(css, at); next != at) {
      at = next;
      continue;
    }
    // Blocks of other rules are entered, not jumped over, so a rule nested in "@media" is found
    // too.
    if (css[at] != '@' || !namedAt(css, at, name)) {
      ++at;
      continue;
    }
    // The prelude runs to the block; a ";" or "}" first means a rule without one.
    std::size_t i = at + 1 + name.size();
    while (i < css.size() && css[i] != '{' && css[i] != ';' && css[i] != '}') {
      std::size_t next = skipOpaque(css, i);
      i = next != i ? next : i + 1;
    }
    if (i == css.size() || css[i] != '{') {
      at = i;
      continue;
    }
    std::size_t end = blockEnd(css, i + 1);
    // In "@font-face{a}" the brace is at 10, so the body runs from 11 to 12 and the rule ends at
    // 13.
    std::size_t bodyEnd = end > i + 1 && css[end - 1] == '}' ? end - 1 : end;
    return CssBlockRule{at, i + 1, bodyEnd, end};
  }
  return std::nullopt;
}

std::vector<std::string_view> splitDeclarations(std::string_view body) {
  std::vector<std::string_view> out;
  auto add = [&](std::size_t from, std::size_t to) {
    while (from < to && isBlank(body[from])) ++from;
    while (to > from && isBlank(body[to - 1])) --to;
    if (to > from) out.push_back(body.substr(from, to - from));
  };
  std::size_t start = 0;
  int parens = 0;
  std::size_t at = 0;
  while (at < body.size()) {
    if (std::size_t next = skipOpaque(body, at); next != at) {
      at = next;
      continue;
    }
    char c = body[at];
    if (c == '(') ++parens;
    // An unmatched ")" is ignored: a negative depth would stop later semicolons from splitting.
    if (c == ')' && parens > 0) --parens;
    if (c == ';' && parens == 0) {
      add(start, at);
      start = at + 1;
    }
    ++at;
  }
  // The last declaration needs no semicolon.
  add(start, body.size());
  return out;
}

std::string declarationName(std::string_view declaration) {
  std::size_t at = 0;
  while (at < declaration.size()) {
    if (isBlank(declaration[at])) {
      ++at;
    } else if (declaration.substr(at, 2) == "/*") {
      at = skipOpaque(declaration, at);
    } else {
      break;
    }
  }
  std::string name;
  while (at < declaration.size() && isNameChar(declaration[at]))
    name += asciiLower(declaration[at++]);
  return name;
}

}  // namespace quirel::page
