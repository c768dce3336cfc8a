#include "markdown/math.h"

#include <cmark-gfm-extension_api.h>
#include <cmark-gfm/chunk.h>
#include <cmark-gfm/node.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quirel::markdown {
namespace {

// Marks a displayed formula in the node's user data; a tag, never freed.
char displayTag;

struct Span {
  size_t contentBegin;
  size_t contentEnd;
  size_t end;  // just past the closing delimiter
};

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// `$$...$$`: the first `$$` after the opening one that no backslash escapes;
// blank TeX is no formula.
std::optional<Span> displaySpan(std::string_view text, size_t open) {
  const size_t begin = open + 2;
  for (size_t at = begin; at + 1 < text.size(); ++at) {
    if (text[at] == '\\') {
      ++at;
    } else if (text[at] == '$' && text[at + 1] == '$') {
      if (text.substr(begin, at - begin).find_first_not_of(" \t\r\n") == std::string_view::npos) {
        return std::nullopt;
      }
      return Span{begin, at, at + 2};
    }
  }
  return std::nullopt;
}

// `$...$`: the opening dollar is followed by a non-blank, and not by a digit
// where a blank or the start of the text comes before it; the closing one
// follows a non-blank and no digit follows it. So prices such as "costs $5
// and $6" stay text.
std::optional<Span> inlineSpan(std::string_view text, size_t open) {
  const size_t begin = open + 1;
  if (begin >= text.size() || isBlank(text[begin])) return std::nullopt;
  if (isDigit(text[begin]) && (open == 0 || isBlank(text[open - 1]))) return std::nullopt;
  for (size_t at = begin; at < text.size(); ++at) {
    if (text[at] == '\\') {
      ++at;
    } else if (text[at] == '$' && at > begin && !isBlank(text[at - 1]) &&
               (at + 1 == text.size() || !isDigit(text[at + 1]))) {
      return Span{begin, at, at + 1};
    }
  }
  return std::nullopt;
}

// $`...`$: a run of backticks closed by a run of the same length that a
// dollar follows.
std::optional<Span> backtickSpan(std::string_view text, size_t open) {
  const size_t ticksBegin = open + 1;
  const size_t ticks = text.find_first_not_of('`', ticksBegin);
  if (ticks == std::string_view::npos) return std::nullopt;
  const size_t count = ticks - ticksBegin;
  for (size_t at = ticks; at < text.size();) {
    const size_t run = text.find('`', at);
    if (run == std::string_view::npos) return std::nullopt;
    size_t runEnd = text.find_first_not_of('`', run);
    if (runEnd == std::string_view::npos) runEnd = text.size();
    if (runEnd - run == count && runEnd < text.size() && text[runEnd] == '$') {
      if (run == ticks) return std::nullopt;
      return Span{ticks, run, runEnd + 1};
    }
    at = runEnd;
  }
  return std::nullopt;
}

cmark_node* matchMath(cmark_syntax_extension* self, cmark_parser*, cmark_node*,
                      unsigned char character, cmark_inline_parser* inlines) {
  if (character != '$') return nullptr;
  const cmark_chunk* chunk = cmark_inline_parser_get_chunk(inlines);
  const std::string_view text(reinterpret_cast<const char*>(chunk->data),
                              static_cast<size_t>(chunk->len));
  const size_t open = static_cast<size_t>(cmark_inline_parser_get_offset(inlines));
  const char next = open + 1 < text.size() ? text[open + 1] : '\0';
  const bool display = next == '$';
  const std::optional<Span> span = display       ? displaySpan(text, open)
                                   : next == '`' ? backtickSpan(text, open)
                                                 : inlineSpan(text, open);
  if (!span) return nullptr;

  cmark_node* node =
      cmark_node_new_with_mem_and_ext(CMARK_NODE_CODE, cmark_get_default_mem_allocator(), self);
  const std::string tex(text.substr(span->contentBegin, span->contentEnd - span->contentBegin));
  cmark_node_set_literal(node, tex.c_str());
  if (display) cmark_node_set_user_data(node, &displayTag);
  node->start_line = cmark_inline_parser_get_line(inlines);
  cmark_inline_parser_set_offset(inlines, static_cast<int>(span->end));
  return node;
}

cmark_syntax_extension* create() {
  cmark_syntax_extension* extension = cmark_syntax_extension_new("math");
  cmark_mem* memory = cmark_get_default_mem_allocator();
  cmark_llist* special = cmark_llist_append(memory, nullptr, reinterpret_cast<void*>('$'));
  cmark_syntax_extension_set_special_inline_chars(extension, special);
  cmark_syntax_extension_set_match_inline_func(extension, matchMath);
  return extension;
}

}  // namespace

cmark_syntax_extension* mathExtension() {
  static cmark_syntax_extension* extension = create();
  return extension;
}

bool isMath(cmark_node* node) {
  return node->type == CMARK_NODE_CODE && node->extension == mathExtension();
}

bool isDisplayMath(cmark_node* node) {
  return isMath(node) && cmark_node_get_user_data(node) == &displayTag;
}

}  // namespace quirel::markdown
