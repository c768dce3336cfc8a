/*
 * Writes a page out of template text and values, choosing each value's escaping by the place in
 * the HTML where it lands. The HtmlContext is the shared memory: writeTemplateText moves it
 * through the states of a small HTML tokenizer, and writeValue reads it to pick an escaper and
 * updates it where the value affects what follows. Inside scripts and styles the stepping is
 * handed to stepJs and stepCss. Both entry points must therefore get the same context, in page
 * order. HTML comments, and values inside them, are left out of the output.
 */
#include "page/html_context.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "common/ascii.h"
#include "page/escape.h"
#include "page/script_state.h"

namespace quirel::page {
namespace {

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}
bool isLetter(char c) {
  return std::isalpha(static_cast<unsigned char>(c)) != 0;
}
// True when text at i starts with "</name" followed by a character that ends
// a tag name, compared without regard to case.
bool closesElement(std::string_view text, std::size_t i, std::string_view name) {
  // The two extra bytes are "</". The name must be in lower case, since only the text's side is
  // lowered.
  if (text.size() - i < name.size() + 2 || text[i] != '<' || text[i + 1] != '/') return false;
  for (std::size_t k = 0; k < name.size(); ++k)
    if (asciiLower(text[i + 2 + k]) != name[k]) return false;
  std::size_t after = i + 2 + name.size();
  // The byte after the name decides: "</title>" closes a title, "</titles>" does not.
  return after == text.size() || isSpace(text[after]) || text[after] == '>' || text[after] == '/';
}

// After these words a "/" starts a regular expression rather than a division.
void enterAttributeValue(HtmlContext& c, QuoteKind quote) {
  c.state = HtmlState::attrValue;
  c.quote = quote;
  // c.attr must hold the complete name by now, because the kind found here governs the escaping
  // until the value ends. The URL, script and style tracking restart along with it, so nothing
  // carries over from an earlier attribute.
  c.attribute = kindOfAttribute(c.attr);
  c.url = UrlPart::start;
  c.js = JsState::code;
  c.jsEscaped = false;
  c.jsLast = 0;
  c.jsWord.clear();
  c.css = CssState::code;
}

void finishTag(HtmlContext& c) {
  // This must come before the tests of c.tag: stepText also sets endTag for "<!" and "<?", where
  // c.tag may still hold the name of an earlier tag.
  if (c.endTag) {
    c.state = HtmlState::text;
    return;
  }
  // The steps that build c.tag lower each letter, so "<SCRIPT>" arrives here as "script".
  if (c.tag == "script") {
    c.state = HtmlState::script;
    c.js = JsState::code;
    c.jsEscaped = false;
    c.jsLast = 0;
    c.jsWord.clear();
  } else if (c.tag == "style") {
    c.state = HtmlState::style;
    c.css = CssState::code;
  } else if (c.tag == "title" || c.tag == "textarea") {
    c.state = HtmlState::rcdata;
  } else {
    c.state = HtmlState::text;
  }
}

void startTag(HtmlContext& c, bool endTag) {
  c.state = HtmlState::tagName;
  c.endTag = endTag;
  c.tag.clear();
}

bool endsAttributeValue(const HtmlContext& c, char ch) {
  switch (c.quote) {
    case QuoteKind::doubleQuote:
      return ch == '"';
    case QuoteKind::singleQuote:
      return ch == '\'';
    case QuoteKind::none:
      // A "/" does not end an unquoted value, so href=/a/b is read whole.
      return isSpace(ch) || ch == '>';
  }
  return false;
}

// The value escaped for what it is inside an attribute, before the
// attribute's own HTML escaping.
std::string attributeContent(HtmlContext& c, const Value& v, std::string_view raw) {
  std::string s;
  switch (c.attribute) {
    case AttributeKind::plain:
      s = raw;
      break;
    case AttributeKind::url:
      // In href="/s?q=" followed by a value, the "/" has moved c.url to beforeQuery and the "?" to
      // queryOrFragment, so the value "a&b" is written as "a%26b". Only a value at the very start
      // has its scheme judged.
      if (c.url == UrlPart::start) {
        escape::normalizeUrl(escape::filterUrl(raw), s);
      } else if (c.url == UrlPart::beforeQuery) {
        escape::normalizeUrl(raw, s);
      } else {
        escape::queryEscape(raw, s);
      }
      // The value itself can move the URL on: once it has brought a "?" or "#", later values in
      // the same attribute are escaped as query parts.
      if (raw.find_first_of("?#") != std::string_view::npos)
        c.url = UrlPart::queryOrFragment;
      else if (c.url == UrlPart::start)
        c.url = UrlPart::beforeQuery;
      break;
    case AttributeKind::script:
      switch (c.js) {
        case JsState::code:
          // Text of the script kind is quoted here like other text, whereas writeScriptValue
          // passes it through as code.
          escape::jsValue(v, s);
          c.jsLast = ')';
          c.jsWord.clear();
          break;
        case JsState::regexp:
        case JsState::regexpClass:
          escape::jsRegexp(raw, s);
          break;
        case JsState::lineComment:
        case JsState::blockComment:
          break;
        default:
          escape::jsString(raw, s);
      }
      break;
    case AttributeKind::style:
      // Outside strings a value is kept whole or replaced; in the remaining states but comments it
      // is escaped as string content.
      if (c.css == CssState::code)
        s = escape::filterCss(raw);
      else if (c.css != CssState::comment)
        escape::cssString(raw, s);
      break;
  }
  return s;
}

bool isPlainName(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char ch) {
    return std::isalnum(static_cast<unsigned char>(ch)) != 0 || ch == '-';
  });
}

}  // namespace

AttributeKind kindOfAttribute(std::string_view name) {
  std::string n(name);
  if (n.starts_with("xmlns:")) return AttributeKind::url;
  // The prefix is dropped before judging, so "data-href" counts as "href" and "data-onclick" as a
  // script.
  if (n.starts_with("data-")) n = n.substr(5);
  // Tested before the URL names, so a name such as "onurl" is a script and not an address.
  if (n.starts_with("on")) return AttributeKind::script;
  if (n == "style") return AttributeKind::style;
  static constexpr std::array<std::string_view, 16> urls = {
      "action", "archive", "background", "cite",     "classid", "codebase", "data",   "formaction",
      "href",   "icon",    "longdesc",   "manifest", "poster",  "profile",  "srcset", "usemap"};
  if (std::find(urls.begin(), urls.end(), n) != urls.end()) return AttributeKind::url;
  // A match anywhere in the name is enough, so "data-src" and "imageurl" are treated as addresses
  // although they are not in the list.
  if (n.find("src") != std::string::npos || n.find("uri") != std::string::npos ||
      n.find("url") != std::string::npos || n == "xmlns")
    return AttributeKind::url;
  return AttributeKind::plain;
}

namespace {

// Each step below takes the byte at text[i] (sometimes a few more) in its
// state, appends what the page keeps of it and returns how many bytes it took;
// a step that only changes the state takes none.

std::size_t stepText(HtmlContext& c, std::string_view text, std::size_t i, std::string& out) {
  const char ch = text[i];
  if (ch != '<') {
    out += ch;
    return 1;
  }
  if (text.substr(i).starts_with("<!--")) {
    // The four bytes are taken without being appended, which is how comments vanish from the page.
    c.state = HtmlState::comment;
    return 4;
  }
  if (i + 1 == text.size()) {
    // "<" right before an action: whatever comes in is a tag name.
    startTag(c, false);
    out += ch;
    return 1;
  }
  const char next = text[i + 1];
  if (isLetter(next)) {
    startTag(c, false);
    out += ch;
    return 1;
  }
  if (next == '/' && i + 2 < text.size() && isLetter(text[i + 2])) {
    startTag(c, true);
    out += "</";
    return 2;
  }
  if (next == '!' || next == '?') {  // a declaration such as the document type
    c.state = HtmlState::inTag;
    // Makes finishTag return to text at the ">" whatever c.tag holds.
    c.endTag = true;
    out += "<";
    out += next;
    return 2;
  }
  // A "<" that opens nothing, as in "a < b", stays ordinary text.
  out += ch;
  return 1;
}

std::size_t stepComment(HtmlContext& c, std::string_view text, std::size_t i) {
  if (!text.substr(i).starts_with("-->")) return 1;
  c.state = HtmlState::text;
  return 3;
}

// Title, textarea, script and style: everything up to the element's end tag.
std::size_t stepRawText(HtmlContext& c, std::string_view text, std::size_t i, std::string& out) {
  // Tested before the script and style steps because HTML ends the element at its end tag, even in
  // the middle of a string literal. c.tag must still name the open element here; startTag then
  // clears it to collect the end tag's own name.
  if (text[i] == '<' && closesElement(text, i, c.tag)) {
    startTag(c, true);
    out += "</";
    return 2;
  }
  if (c.state == HtmlState::script) return stepJs(c, text, i, false, out);
  if (c.state == HtmlState::style) return stepCss(c, text, i, out);
  out += text[i];
  return 1;
}

std::size_t stepTagName(HtmlContext& c, char ch, std::string& out) {
  out += ch;
  // In this state a "/" leaves the name as a space does, so "<br/>" gives the tag "br".
  if (isSpace(ch) || ch == '/')
    c.state = HtmlState::inTag;
  else if (ch == '>')
    finishTag(c);
  else
    c.tag += asciiLower(ch);
  return 1;
}

// Between attributes, or after an attribute's name.
std::size_t stepInTag(HtmlContext& c, char ch, std::string& out) {
  out += ch;
  if (ch == '>') {
    finishTag(c);
  } else if (ch == '=' && c.state == HtmlState::afterAttrName) {
    c.state = HtmlState::beforeAttrValue;
  } else if (!isSpace(ch) && ch != '/') {
    c.state = HtmlState::attrName;
    // assign drops the previous attribute's name; stepAttributeName appends the rest.
    c.attr.assign(1, asciiLower(ch));
  } else if (ch == '/') {
    c.state = HtmlState::inTag;
  }
  return 1;
}

std::size_t stepAttributeName(HtmlContext& c, char ch, std::string& out) {
  out += ch;
  if (isSpace(ch))
    c.state = HtmlState::afterAttrName;
  else if (ch == '=')
    c.state = HtmlState::beforeAttrValue;
  else if (ch == '>')
    finishTag(c);
  else if (ch == '/')
    c.state = HtmlState::inTag;
  else
    c.attr += asciiLower(ch);
  return 1;
}

std::size_t stepBeforeAttributeValue(HtmlContext& c, char ch, std::string& out) {
  if (ch == '"' || ch == '\'') {
    out += ch;
    enterAttributeValue(c, ch == '"' ? QuoteKind::doubleQuote : QuoteKind::singleQuote);
    return 1;
  }
  if (isSpace(ch) || ch == '>') {
    out += ch;
    if (ch == '>') finishTag(c);
    return 1;
  }
  // The next round hands the same byte to stepAttributeValue. It is neither white space nor ">",
  // so it can't end the value at once.
  enterAttributeValue(c, QuoteKind::none);  // this byte is the value's first
  return 0;
}

std::size_t stepAttributeValue(HtmlContext& c, std::string_view text, std::size_t i,
                               std::string& out) {
  const char ch = text[i];
  // Checked before the script and style steps: the attribute's own quote ends the value even
  // inside a JavaScript or CSS string.
  if (endsAttributeValue(c, ch)) {
    out += ch;
    if (ch == '>')
      finishTag(c);
    else
      c.state = HtmlState::inTag;
    return 1;
  }
  if (c.attribute == AttributeKind::script) return stepJs(c, text, i, true, out);
  if (c.attribute == AttributeKind::style) return stepCss(c, text, i, out);
  if (c.attribute == AttributeKind::url) {
    // Literal text moves the URL on just as values do in attributeContent.
    if (ch == '?' || ch == '#')
      c.url = UrlPart::queryOrFragment;
    else if (c.url == UrlPart::start)
      c.url = UrlPart::beforeQuery;
  }
  out += ch;
  return 1;
}

std::size_t stepTemplateText(HtmlContext& c, std::string_view text, std::size_t i,
                             std::string& out) {
  switch (c.state) {
    case HtmlState::text:
      return stepText(c, text, i, out);
    case HtmlState::comment:
      return stepComment(c, text, i);
    case HtmlState::rcdata:
    case HtmlState::script:
    case HtmlState::style:
      return stepRawText(c, text, i, out);
    case HtmlState::tagName:
      return stepTagName(c, text[i], out);
    case HtmlState::inTag:
    case HtmlState::afterAttrName:
      return stepInTag(c, text[i], out);
    case HtmlState::attrName:
      return stepAttributeName(c, text[i], out);
    case HtmlState::beforeAttrValue:
      return stepBeforeAttributeValue(c, text[i], out);
    case HtmlState::attrValue:
      return stepAttributeValue(c, text, i, out);
  }
  return 1;
}

}  // namespace

void writeTemplateText(HtmlContext& c, std::string_view text, std::string& out) {
  // c keeps its state when the text runs out, so a piece that stops inside a tag or string is
  // taken up there by the next value or piece.
  std::size_t i = 0;
  while (i < text.size()) i += stepTemplateText(c, text, i, out);
}

namespace {

void writeScriptValue(HtmlContext& c, const Value& v, std::string_view raw, std::string& out) {
  switch (c.js) {
    case JsState::code:
      // Only script-kind text goes in as code; other kinds become a complete JavaScript
      // expression.
      if (v.kind == ValueKind::script) {
        out += v.text;
      } else {
        escape::jsValue(v, out);
      }
      // Recorded as if a ")" had just been read, so the text after the value follows a finished
      // expression.
      c.jsLast = ')';
      c.jsWord.clear();
      return;
    case JsState::regexp:
    case JsState::regexpClass:
      escape::jsRegexp(raw, out);
      return;
    case JsState::lineComment:
    case JsState::blockComment:
      return;
    default:
      // The remaining states are string literals, where the template supplies the quotes and only
      // the body is written.
      escape::jsString(raw, out);
      return;
  }
}

void writeStyleValue(const HtmlContext& c, const Value& v, std::string_view raw, std::string& out) {
  switch (c.css) {
    case CssState::code:
      // Only css-kind text may bring its own punctuation here; other values must pass filterCss
      // whole.
      if (v.kind == ValueKind::css)
        out += v.text;
      else
        out += escape::filterCss(raw);
      return;
    case CssState::comment:
      return;
    default:
      escape::cssString(raw, out);
      return;
  }
}

// A value where a tag's or an attribute's name goes: only a plain name that
// cannot turn the attribute into a script, style or address is let through.
void writeNameValue(HtmlContext& c, std::string_view raw, std::string& out) {
  if (c.state == HtmlState::tagName) {
    std::string_view name = isPlainName(raw) ? raw : escape::unsafeName;
    out += name;
    // Text and value build one name: "h" and the value "2" give "h2". finishTag later acts on it,
    // so a value "script" leads into the script state.
    for (char ch : name) c.tag += asciiLower(ch);
    return;
  }
  // The name is judged as a whole: "on" in the template and "click" as the value make "onclick",
  // so "Unsafe" is written in place of the value.
  std::string joined = (c.state == HtmlState::attrName ? c.attr : std::string()) + std::string(raw);
  for (char& ch : joined) ch = asciiLower(ch);
  std::string_view name = raw;
  if (!isPlainName(raw) || kindOfAttribute(joined) != AttributeKind::plain) {
    name = escape::unsafeName;
  }
  out += name;
  // Outside attrName the value begins a new attribute, so the previous name must not be joined to
  // it.
  if (c.state != HtmlState::attrName) c.attr.clear();
  c.state = HtmlState::attrName;
  for (char ch : name) c.attr += asciiLower(ch);
}

}  // namespace

void writeValue(HtmlContext& c, const Value& v, std::string& out) {
  // Textual values are viewed, not copied: trusted page parts run to megabytes.
  std::string printed = v.isTextual() ? std::string() : plainText(v);
  // raw may point into printed, which must therefore live until the end of this function.
  std::string_view raw = v.isTextual() ? v.text : std::string_view(printed);
  switch (c.state) {
    case HtmlState::text:
      if (v.kind == ValueKind::html)
        out += v.text;
      else
        escape::html(raw, out);
      return;
    case HtmlState::rcdata:
      // Here html-kind text is escaped as well, since a title or textarea shows tags as
      // characters.
      escape::html(raw, out);
      return;
    case HtmlState::comment:
      return;
    case HtmlState::script:
      writeScriptValue(c, v, raw, out);
      return;
    case HtmlState::style:
      writeStyleValue(c, v, raw, out);
      return;
    case HtmlState::tagName:
    case HtmlState::inTag:
    case HtmlState::afterAttrName:
    case HtmlState::attrName:
      writeNameValue(c, raw, out);
      return;
    case HtmlState::beforeAttrValue:
      // A value straight after "=" begins an unquoted attribute value. The attribute's kind must
      // be set before attributeContent reads it.
      enterAttributeValue(c, QuoteKind::none);
      [[fallthrough]];
    case HtmlState::attrValue: {
      // There are two layers, and the browser removes the outer one first. In an onclick attribute
      // the text a becomes "a" with quotes for JavaScript, then &#34;a&#34; for HTML; the other
      // order would leave the script with the wrong text.
      std::string content = attributeContent(c, v, raw);
      if (c.quote == QuoteKind::none)
        escape::unquotedAttribute(content, out);
      else
        escape::html(content, out);
      return;
    }
  }
}

}  // namespace quirel::page
