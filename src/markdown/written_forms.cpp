/*
 * Reads small details of text as it was written: the characters at its edges, an id that ends a
 * heading, and comments that hold notes. The functions share no state. Only the heading one
 * changes the tree, and it touches the heading's last child alone.
 */
#include "markdown/written_forms.h"

#include "common/utf8.h"

namespace quirel::markdown {

char32_t lastCodePoint(std::string_view text) {
  // Zero stands for an empty text, and isWordChar does not count it as a word character.
  return text.empty() ? 0 : utf8::decodeBefore(text, text.size()).codePoint;
}

char32_t firstCodePoint(std::string_view text) {
  return text.empty() ? 0 : utf8::decode(text, 0).codePoint;
}

bool isWordChar(char32_t c) {
  if (c < 0x80) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  }
  if (c >= 0xC0 && c <= 0x24F) return c != 0xD7 && c != 0xF7;
  return (c >= 0x370 && c <= 0x1FFF) || (c >= 0x3040 && c <= 0x9FFF) ||
         (c >= 0xAC00 && c <= 0xD7AF);
}

namespace {

bool isHeadingIdChar(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' ||
         c == '_' || c == ':' || c == '.';
}

}  // namespace

void stripHeadingId(Node* heading) {
  if (heading->children.empty() || heading->children.back()->kind != NodeKind::Text) return;
  TreeString& text = heading->children.back()->literal;
  size_t end = text.find_last_not_of(" \t");
  if (end == std::string::npos || text[end] != '}') return;
  size_t open = text.rfind("{#", end);
  // An id without a name, "{#}", stays in the text.
  if (open == std::string::npos || open + 2 == end) return;
  for (size_t i = open + 2; i < end; ++i) {
    if (!isHeadingIdChar(text[i])) return;
  }
  // "Intro {#a}" has open at 6 and keep at 4, so five characters remain. With open at 0, open - 1
  // would wrap around, hence the separate case.
  size_t keep = text.find_last_not_of(" \t", open == 0 ? std::string::npos : open - 1);
  text.resize(open == 0 || keep == std::string::npos ? 0 : keep + 1);
  if (text.empty()) heading->children.pop_back();
}

bool isNotesBlock(std::string_view literal) {
  const std::string_view trimmed = utf8::trimSpace(literal);
  return trimmed.starts_with("<!--") && trimmed.ends_with("-->");
}

namespace {

void eraseAll(std::string& text, std::string_view token) {
  // The search resumes where it erased, so one pass misses a token joined across that point:
  // "---->>" becomes "-->".
  for (size_t at = text.find(token); at != std::string::npos; at = text.find(token, at)) {
    text.erase(at, token.size());
  }
}

}  // namespace

std::string notesMarkdown(std::string_view literal) {
  std::string content(literal);
  eraseAll(content, "<!--");
  // Erasing can join the pieces of a new "-->"; none may remain, or the notes
  // could hold another notes block and nest without bound.
  while (content.find("-->") != std::string::npos) eraseAll(content, "-->");
  return content;
}

}  // namespace quirel::markdown
