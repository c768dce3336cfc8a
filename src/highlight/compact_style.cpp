/*
 * Shortens a CSS declaration list in one pass: compactStyle cuts it at each ';',
 * compactDeclaration shortens each part on its own, and the parts are joined again in order.
 */
#include "compact_style.h"

namespace quirel::highlight {
namespace {

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string squeezeSpace(std::string_view part) {
  std::string squeezed;
  bool pendingSpace = false;
  for (char c : part) {
    if (isSpace(c)) {
      // A space is written only once a later character follows, so leading and trailing white
      // space vanish.
      pendingSpace = !squeezed.empty();
      continue;
    }
    if (pendingSpace) squeezed += ' ';
    pendingSpace = false;
    squeezed += c;
  }
  return squeezed;
}

std::string compactDeclaration(std::string_view part) {
  std::string declaration = squeezeSpace(part);
  if (auto colon = declaration.find(": "); colon != std::string::npos) {
    declaration.erase(colon + 1, 1);
  }
  // "color:#aabbcc" becomes "color:#abc", while "#fafafa" stays, as 'f' and 'a' differ. The length
  // test keeps the indexes in range.
  const std::size_t n = declaration.size();
  if (declaration.find('#') != std::string::npos && n >= 6 &&
      declaration[n - 6] == declaration[n - 5] && declaration[n - 4] == declaration[n - 3] &&
      declaration[n - 2] == declaration[n - 1]) {
    declaration.replace(n - 6, 6, {declaration[n - 6], declaration[n - 4], declaration[n - 2]});
  }
  return declaration;
}

}  // namespace

std::string compactStyle(std::string_view style) {
  std::string compacted;
  for (std::size_t start = 0;;) {
    const std::size_t end = style.find(';', start);
    // Without a further ';' the length is oversized and substr stops at the end.
    compacted += compactDeclaration(style.substr(start, end - start));
    if (end == std::string_view::npos) break;
    compacted += ';';
    start = end + 1;
  }
  return compacted;
}

}  // namespace quirel::highlight
