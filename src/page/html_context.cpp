#include "page/html_context.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "page/escape.h"

namespace quirel::page {
namespace {

char lower(char c) {
  return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}
bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}
bool isLetter(char c) {
  return std::isalpha(static_cast<unsigned char>(c)) != 0;
}
bool isIdentChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '$' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// True when text at i starts with "</name" followed by a character that ends
// a tag name, compared without regard to case.
bool closesElement(std::string_view text, std::size_t i, std::string_view name) {
  if (text.size() - i < name.size() + 2 || text[i] != '<' || text[i + 1] != '/') return false;
  for (std::size_t k = 0; k < name.size(); ++k)
    if (lower(text[i + 2 + k]) != name[k]) return false;
  std::size_t after = i + 2 + name.size();
  return after == text.size() || isSpace(text[after]) || text[after] == '>' || text[after] == '/';
}

// After these words a "/" starts a regular expression rather than a division.
bool keywordBeforeExpression(std::string_view word) {
  static constexpr std::array<std::string_view, 14> words = {
      "return", "typeof", "case",   "do",   "else",  "in",    "instanceof",
      "new",    "of",     "delete", "void", "throw", "yield", "await"};
  return std::find(words.begin(), words.end(), word) != words.end();
}

bool slashStartsRegexp(const htmlContext& c) {
  if (c.jsLast == 0) return true;
  if (isIdentChar(c.jsLast)) return keywordBeforeExpression(c.jsWord);
  return c.jsLast != ')' && c.jsLast != ']' && c.jsLast != '"';
}

void noteJsCode(htmlContext& c, char ch) {
  if (isSpace(ch)) return;
  if (isIdentChar(ch)) {
    if (!isIdentChar(c.jsLast)) c.jsWord.clear();
    c.jsWord += ch;
  }
  c.jsLast = ch;
}

// Advances a JavaScript context over text[i] (and sometimes text[i + 1]);
// returns how many bytes it took. Comments are written only when keepComments.
std::size_t stepJs(htmlContext& c, std::string_view text, std::size_t i, bool keepComments,
                   std::string& out) {
  char ch = text[i];
  char next = i + 1 < text.size() ? text[i + 1] : '\0';
  auto write = [&](std::string_view s) { out += s; };
  if (c.jsEscaped) {
    c.jsEscaped = false;
    out += ch;
    return 1;
  }
  switch (c.js) {
    case jsState::code:
      if (ch == '/' && next == '/') {
        c.js = jsState::lineComment;
        if (keepComments) write("//");
        return 2;
      }
      if (ch == '/' && next == '*') {
        c.js = jsState::blockComment;
        if (keepComments) write("/*");
        return 2;
      }
      out += ch;
      if (ch == '"')
        c.js = jsState::doubleString;
      else if (ch == '\'')
        c.js = jsState::singleString;
      else if (ch == '`')
        c.js = jsState::templateString;
      else if (ch == '/' && slashStartsRegexp(c))
        c.js = jsState::regexp;
      else
        noteJsCode(c, ch);
      return 1;
    case jsState::doubleString:
    case jsState::singleString:
    case jsState::templateString:
    case jsState::regexp:
    case jsState::regexpClass: {
      out += ch;
      if (ch == '\\') {
        if (next == '\0')
          c.jsEscaped = true;
        else
          out += next;
        return next == '\0' ? 1 : 2;
      }
      bool ends = (c.js == jsState::doubleString && ch == '"') ||
                  (c.js == jsState::singleString && ch == '\'') ||
                  (c.js == jsState::templateString && ch == '`') ||
                  (c.js == jsState::regexp && ch == '/');
      if (ends) {
        c.js = jsState::code;
        c.jsLast = ')';  // a literal is an operand: a "/" after it divides
        c.jsWord.clear();
      } else if (c.js == jsState::regexp && ch == '[') {
        c.js = jsState::regexpClass;
      } else if (c.js == jsState::regexpClass && ch == ']') {
        c.js = jsState::regexp;
      } else if ((ch == '\n' || ch == '\r') && c.js != jsState::templateString) {
        c.js = jsState::code;  // unterminated literal; the script is broken anyway
      }
      return 1;
    }
    case jsState::lineComment:
      if (ch == '\n' || ch == '\r') {
        c.js = jsState::code;
        out += ch;  // the line break belongs to the code
      } else if (keepComments) {
        out += ch;
      }
      return 1;
    case jsState::blockComment:
      if (ch == '*' && next == '/') {
        c.js = jsState::code;
        if (keepComments) write("*/");
        return 2;
      }
      if (keepComments) out += ch;
      return 1;
  }
  return 1;
}

std::size_t stepCss(htmlContext& c, std::string_view text, std::size_t i, std::string& out) {
  char ch = text[i];
  char next = i + 1 < text.size() ? text[i + 1] : '\0';
  out += ch;
  switch (c.css) {
    case cssState::code:
      if (ch == '"')
        c.css = cssState::doubleString;
      else if (ch == '\'')
        c.css = cssState::singleString;
      else if (ch == '/' && next == '*') {
        c.css = cssState::comment;
        out += next;
        return 2;
      }
      return 1;
    case cssState::doubleString:
    case cssState::singleString:
      if (ch == '\\' && next != '\0') {
        out += next;
        return 2;
      }
      if ((c.css == cssState::doubleString && ch == '"') ||
          (c.css == cssState::singleString && ch == '\'') || ch == '\n')
        c.css = cssState::code;
      return 1;
    case cssState::comment:
      if (ch == '*' && next == '/') {
        c.css = cssState::code;
        out += next;
        return 2;
      }
      return 1;
  }
  return 1;
}

void enterAttributeValue(htmlContext& c, quoteKind quote) {
  c.state = htmlState::attrValue;
  c.quote = quote;
  c.attribute = kindOfAttribute(c.attr);
  c.url = urlPart::start;
  c.js = jsState::code;
  c.jsEscaped = false;
  c.jsLast = 0;
  c.jsWord.clear();
  c.css = cssState::code;
}

void finishTag(htmlContext& c) {
  if (c.endTag) {
    c.state = htmlState::text;
    return;
  }
  if (c.tag == "script") {
    c.state = htmlState::script;
    c.js = jsState::code;
    c.jsEscaped = false;
    c.jsLast = 0;
    c.jsWord.clear();
  } else if (c.tag == "style") {
    c.state = htmlState::style;
    c.css = cssState::code;
  } else if (c.tag == "title" || c.tag == "textarea") {
    c.state = htmlState::rcdata;
  } else {
    c.state = htmlState::text;
  }
}

void startTag(htmlContext& c, bool endTag) {
  c.state = htmlState::tagName;
  c.endTag = endTag;
  c.tag.clear();
}

bool endsAttributeValue(const htmlContext& c, char ch) {
  switch (c.quote) {
    case quoteKind::doubleQuote:
      return ch == '"';
    case quoteKind::singleQuote:
      return ch == '\'';
    case quoteKind::none:
      return isSpace(ch) || ch == '>';
  }
  return false;
}

// The value escaped for what it is inside an attribute, before the
// attribute's own HTML escaping.
std::string attributeContent(htmlContext& c, const value& v, std::string_view raw) {
  std::string s;
  switch (c.attribute) {
    case attributeKind::plain:
      s = raw;
      break;
    case attributeKind::url:
      if (c.url == urlPart::start) {
        escape::normalizeUrl(escape::filterUrl(raw), s);
      } else if (c.url == urlPart::beforeQuery) {
        escape::normalizeUrl(raw, s);
      } else {
        escape::queryEscape(raw, s);
      }
      if (raw.find_first_of("?#") != std::string_view::npos)
        c.url = urlPart::queryOrFragment;
      else if (c.url == urlPart::start)
        c.url = urlPart::beforeQuery;
      break;
    case attributeKind::script:
      switch (c.js) {
        case jsState::code:
          escape::jsValue(v, s);
          c.jsLast = ')';
          c.jsWord.clear();
          break;
        case jsState::regexp:
        case jsState::regexpClass:
          escape::jsRegexp(raw, s);
          break;
        case jsState::lineComment:
        case jsState::blockComment:
          break;
        default:
          escape::jsString(raw, s);
      }
      break;
    case attributeKind::style:
      if (c.css == cssState::code)
        s = escape::filterCss(raw);
      else if (c.css != cssState::comment)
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

attributeKind kindOfAttribute(std::string_view name) {
  std::string n(name);
  if (n.starts_with("xmlns:")) return attributeKind::url;
  if (n.starts_with("data-")) n = n.substr(5);
  if (n.starts_with("on")) return attributeKind::script;
  if (n == "style") return attributeKind::style;
  static constexpr std::array<std::string_view, 16> urls = {
      "action", "archive", "background", "cite",     "classid", "codebase", "data",   "formaction",
      "href",   "icon",    "longdesc",   "manifest", "poster",  "profile",  "srcset", "usemap"};
  if (std::find(urls.begin(), urls.end(), n) != urls.end()) return attributeKind::url;
  if (n.find("src") != std::string::npos || n.find("uri") != std::string::npos ||
      n.find("url") != std::string::npos || n == "xmlns")
    return attributeKind::url;
  return attributeKind::plain;
}

void writeTemplateText(htmlContext& c, std::string_view text, std::string& out) {
  std::size_t i = 0;
  while (i < text.size()) {
    char ch = text[i];
    switch (c.state) {
      case htmlState::text:
        if (ch == '<' && text.substr(i).starts_with("<!--")) {
          c.state = htmlState::comment;
          i += 4;
          continue;
        }
        if (ch == '<' && i + 1 == text.size()) {
          // "<" right before an action: whatever comes in is a tag name.
          startTag(c, false);
          out += ch;
          ++i;
          continue;
        }
        if (ch == '<' && i + 1 < text.size()) {
          char next = text[i + 1];
          if (isLetter(next)) {
            startTag(c, false);
            out += ch;
            ++i;
            continue;
          }
          if (next == '/' && i + 2 < text.size() && isLetter(text[i + 2])) {
            startTag(c, true);
            out += "</";
            i += 2;
            continue;
          }
          if (next == '!' || next == '?') {  // a declaration such as the document type
            c.state = htmlState::inTag;
            c.endTag = true;
            out += "<";
            out += next;
            i += 2;
            continue;
          }
        }
        out += ch;
        ++i;
        continue;
      case htmlState::comment:
        if (text.substr(i).starts_with("-->")) {
          c.state = htmlState::text;
          i += 3;
        } else {
          ++i;
        }
        continue;
      case htmlState::rcdata:
      case htmlState::script:
      case htmlState::style:
        if (ch == '<' && closesElement(text, i, c.tag)) {
          startTag(c, true);
          out += "</";
          i += 2;
          continue;
        }
        if (c.state == htmlState::rcdata) {
          out += ch;
          ++i;
        } else if (c.state == htmlState::script) {
          i += stepJs(c, text, i, false, out);
        } else {
          i += stepCss(c, text, i, out);
        }
        continue;
      case htmlState::tagName:
        out += ch;
        ++i;
        if (isSpace(ch) || ch == '/')
          c.state = htmlState::inTag;
        else if (ch == '>')
          finishTag(c);
        else
          c.tag += lower(ch);
        continue;
      case htmlState::inTag:
      case htmlState::afterAttrName:
        out += ch;
        ++i;
        if (ch == '>') {
          finishTag(c);
        } else if (ch == '=' && c.state == htmlState::afterAttrName) {
          c.state = htmlState::beforeAttrValue;
        } else if (!isSpace(ch) && ch != '/') {
          c.state = htmlState::attrName;
          c.attr.assign(1, lower(ch));
        } else if (ch == '/') {
          c.state = htmlState::inTag;
        }
        continue;
      case htmlState::attrName:
        out += ch;
        ++i;
        if (isSpace(ch))
          c.state = htmlState::afterAttrName;
        else if (ch == '=')
          c.state = htmlState::beforeAttrValue;
        else if (ch == '>')
          finishTag(c);
        else if (ch == '/')
          c.state = htmlState::inTag;
        else
          c.attr += lower(ch);
        continue;
      case htmlState::beforeAttrValue:
        if (isSpace(ch)) {
          out += ch;
          ++i;
        } else if (ch == '>') {
          out += ch;
          ++i;
          finishTag(c);
        } else if (ch == '"' || ch == '\'') {
          out += ch;
          ++i;
          enterAttributeValue(c, ch == '"' ? quoteKind::doubleQuote : quoteKind::singleQuote);
        } else {
          enterAttributeValue(c, quoteKind::none);  // this byte is the value's first
        }
        continue;
      case htmlState::attrValue:
        if (endsAttributeValue(c, ch)) {
          out += ch;
          ++i;
          if (ch == '>')
            finishTag(c);
          else
            c.state = htmlState::inTag;
          continue;
        }
        if (c.attribute == attributeKind::script) {
          std::size_t taken = stepJs(c, text, i, true, out);
          i += taken;
          continue;
        }
        if (c.attribute == attributeKind::style) {
          i += stepCss(c, text, i, out);
          continue;
        }
        if (c.attribute == attributeKind::url) {
          if (ch == '?' || ch == '#')
            c.url = urlPart::queryOrFragment;
          else if (c.url == urlPart::start)
            c.url = urlPart::beforeQuery;
        }
        out += ch;
        ++i;
        continue;
    }
  }
}

void writeValue(htmlContext& c, const value& v, std::string& out) {
  // Textual values are viewed, not copied: trusted page parts run to megabytes.
  std::string printed = v.isTextual() ? std::string() : plainText(v);
  std::string_view raw = v.isTextual() ? v.text : std::string_view(printed);
  switch (c.state) {
    case htmlState::text:
      if (v.kind == valueKind::html)
        out += v.text;
      else
        escape::html(raw, out);
      return;
    case htmlState::rcdata:
      escape::html(raw, out);
      return;
    case htmlState::comment:
      return;
    case htmlState::script:
      switch (c.js) {
        case jsState::code:
          if (v.kind == valueKind::script) {
            out += v.text;
          } else {
            escape::jsValue(v, out);
          }
          c.jsLast = ')';
          c.jsWord.clear();
          return;
        case jsState::regexp:
        case jsState::regexpClass:
          escape::jsRegexp(raw, out);
          return;
        case jsState::lineComment:
        case jsState::blockComment:
          return;
        default:
          escape::jsString(raw, out);
          return;
      }
    case htmlState::style:
      switch (c.css) {
        case cssState::code:
          if (v.kind == valueKind::css)
            out += v.text;
          else
            out += escape::filterCss(raw);
          return;
        case cssState::comment:
          return;
        default:
          escape::cssString(raw, out);
          return;
      }
    case htmlState::tagName: {
      std::string_view name = raw;
      if (!isPlainName(name)) name = escape::unsafeName;
      out += name;
      for (char ch : name) c.tag += lower(ch);
      return;
    }
    case htmlState::inTag:
    case htmlState::afterAttrName:
    case htmlState::attrName: {
      std::string_view name = raw;
      bool plainName = isPlainName(name);
      std::string joined =
          (c.state == htmlState::attrName ? c.attr : std::string()) + std::string(raw);
      for (char& ch : joined) ch = lower(ch);
      if (!plainName || kindOfAttribute(joined) != attributeKind::plain) name = escape::unsafeName;
      out += name;
      if (c.state != htmlState::attrName) c.attr.clear();
      c.state = htmlState::attrName;
      for (char ch : name) c.attr += lower(ch);
      return;
    }
    case htmlState::beforeAttrValue:
      enterAttributeValue(c, quoteKind::none);
      [[fallthrough]];
    case htmlState::attrValue: {
      std::string content = attributeContent(c, v, raw);
      if (c.quote == quoteKind::none)
        escape::unquotedAttribute(content, out);
      else
        escape::html(content, out);
      return;
    }
  }
}

}  // namespace quirel::page
