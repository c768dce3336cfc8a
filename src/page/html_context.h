#pragma once

#include <string>
#include <string_view>

#include "page/value.h"

namespace quirel::page {

// Where the next byte of a page goes, as far as escaping cares. The executor
// feeds the template's own text through writeTemplateText, which keeps this
// up to date; inserted values never move it.
enum class htmlState {
  text,     // element content
  rcdata,   // inside title or textarea
  comment,  // inside <!-- -->; dropped from the output
  tagName,  // after "<" or "</", reading the name
  inTag,    // between attributes
  attrName,
  afterAttrName,
  beforeAttrValue,  // after "="
  attrValue,
  script,  // inside a script element
  style,   // inside a style element
};

enum class attributeKind { plain, url, script, style };
enum class quoteKind { none, doubleQuote, singleQuote };
enum class urlPart { start, beforeQuery, queryOrFragment };
enum class jsState {
  code,
  doubleString,
  singleString,
  templateString,
  regexp,
  regexpClass,
  lineComment,
  blockComment
};
enum class cssState { code, doubleString, singleString, comment };

struct htmlContext {
  htmlState state = htmlState::text;
  bool endTag = false;
  std::string tag;   // lower-case name of the tag being read, or of the raw-text element
  std::string attr;  // lower-case name of the attribute being read
  attributeKind attribute = attributeKind::plain;
  quoteKind quote = quoteKind::none;
  urlPart url = urlPart::start;
  jsState js = jsState::code;
  bool jsEscaped = false;  // a backslash ended the previous piece of text inside a literal
  char jsLast = 0;         // last significant character of script code, 0 at its start
  std::string jsWord;      // identifier that jsLast ends, to tell regexps from divisions
  cssState css = cssState::code;
};

// What kind of value an attribute of this name holds.
attributeKind kindOfAttribute(std::string_view name);

// Appends template text as it stands in the page, minus HTML comments and the
// comments of script elements, and advances the context over it.
void writeTemplateText(htmlContext& context, std::string_view text, std::string& out);

// Appends a value escaped for the place the context describes.
void writeValue(htmlContext& context, const value& v, std::string& out);

}  // namespace quirel::page
