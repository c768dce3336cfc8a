#pragma once

#include <string>
#include <string_view>

#include "page/value.h"

namespace quirel::page {

// Where the next byte of a page goes, as far as escaping cares. The executor
// feeds the template's own text through writeTemplateText, which keeps this
// up to date; inserted values never move it.
enum class HtmlState {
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

enum class AttributeKind { plain, url, script, style };
enum class QuoteKind { none, doubleQuote, singleQuote };
enum class UrlPart { start, beforeQuery, queryOrFragment };
enum class JsState {
  code,
  doubleString,
  singleString,
  templateString,
  regexp,
  regexpClass,
  lineComment,
  blockComment
};
enum class CssState { code, doubleString, singleString, comment };

struct HtmlContext {
  HtmlState state = HtmlState::text;
  bool endTag = false;
  std::string tag;   // lower-case name of the tag being read, or of the raw-text element
  std::string attr;  // lower-case name of the attribute being read
  AttributeKind attribute = AttributeKind::plain;
  QuoteKind quote = QuoteKind::none;
  UrlPart url = UrlPart::start;
  JsState js = JsState::code;
  bool jsEscaped = false;  // a backslash ended the previous piece of text inside a literal
  char jsLast = 0;         // last significant character of script code, 0 at its start
  std::string jsWord;      // identifier that jsLast ends, to tell regexps from divisions
  CssState css = CssState::code;
};

// What kind of value an attribute of this name holds.
AttributeKind kindOfAttribute(std::string_view name);

// Appends template text as it stands in the page, minus HTML comments and the
// comments of script elements, and advances the context over it.
void writeTemplateText(HtmlContext& context, std::string_view text, std::string& out);

// Appends a value escaped for the place the context describes.
void writeValue(HtmlContext& context, const Value& v, std::string& out);

}  // namespace quirel::page
