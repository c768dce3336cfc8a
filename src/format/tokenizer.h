#pragma once

#include <cstddef>
#include <string_view>

namespace quirel::format {

enum class TokenKind { Text, StartTag, EndTag, SelfClosingTag, Comment, Doctype };

struct Token {
  TokenKind kind = TokenKind::Text;
  std::string_view raw;   // the token exactly as written, attributes included
  std::string_view name;  // tag name as written; empty for text, comments and doctypes
};

// Cursor over an HTML text. Tokens are slices of `input`, so the text must
// outlive every token read from it.
struct Tokenizer {
  std::string_view input;
  std::size_t pos = 0;
  // Set after a start tag of script, style, title, textarea and the other
  // raw-text elements: their content up to the matching end tag is read as
  // one text token, whatever it looks like.
  std::string_view rawTextElement{};
};

// Reads the next token; false at the end of the input. Markup that is cut
// off by the end of the input comes back as text, so nothing is lost.
bool nextToken(Tokenizer& tokenizer, Token& token);

}  // namespace quirel::format
