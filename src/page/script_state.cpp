/*
 * Follows JavaScript and CSS through template text, one or two bytes per call, copying what is
 * kept to out. The state lives in the HtmlContext, so a scan can stop at the end of one piece of
 * text and go on in the next. The caller moves its index by the returned count, which is 1 or 2.
 * stepJs handles comments itself and passes code to stepJsCode and literals to stepJsLiteral;
 * noteJsCode records what slashStartsRegexp later needs to tell a regexp from a division.
 */
#include "page/script_state.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace quirel::page {
namespace {

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}
bool isIdentChar(char c) {
  // The cast matters because isalnum is undefined for negative values. Bytes from 0x80 up are
  // parts of UTF-8 characters and count as identifier characters.
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '$' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// These words end in an identifier character, yet an expression follows them, so a slash after one
// opens a regexp, as in "return /a/", where after a plain name it divides.
bool keywordBeforeExpression(std::string_view word) {
  static constexpr std::array<std::string_view, 14> words = {
      "return", "typeof", "case",   "do",   "else",  "in",    "instanceof",
      "new",    "of",     "delete", "void", "throw", "yield", "await"};
  return std::find(words.begin(), words.end(), word) != words.end();
}

bool slashStartsRegexp(const HtmlContext& c) {
  if (c.jsLast == 0) return true;
  if (isIdentChar(c.jsLast)) return keywordBeforeExpression(c.jsWord);
  return c.jsLast != ')' && c.jsLast != ']' && c.jsLast != '"';
}

void noteJsCode(HtmlContext& c, char ch) {
  if (isSpace(ch)) return;
  if (isIdentChar(ch)) {
    if (!isIdentChar(c.jsLast)) c.jsWord.clear();
    c.jsWord += ch;
  }
  c.jsLast = ch;
}

std::size_t stepJsCode(HtmlContext& c, char ch, char next, bool keepComments, std::string& out) {
  if (ch == '/' && next == '/') {
    c.js = JsState::lineComment;
    if (keepComments) out += "//";
    return 2;
  }
  if (ch == '/' && next == '*') {
    c.js = JsState::blockComment;
    if (keepComments) out += "/*";
    return 2;
  }
  out += ch;
  // slashStartsRegexp must run before noteJsCode, while jsLast is still the character before the
  // slash. A dividing slash is then noted itself, so in "a / /b/" the second slash opens a regexp.
  if (ch == '"')
    c.js = JsState::doubleString;
  else if (ch == '\'')
    c.js = JsState::singleString;
  else if (ch == '`')
    c.js = JsState::templateString;
  else if (ch == '/' && slashStartsRegexp(c))
    c.js = JsState::regexp;
  else
    noteJsCode(c, ch);
  return 1;
}

// Inside a string, template or regular expression literal.
std::size_t stepJsLiteral(HtmlContext& c, char ch, char next, std::string& out) {
  out += ch;
  // The escaped byte is taken along with its backslash, so that an escaped quote does not end the
  // string. When the piece of text ends at the backslash, jsEscaped carries the escape over to the
  // next piece.
  if (ch == '\\') {
    if (next == '\0')
      c.jsEscaped = true;
    else
      out += next;
    return next == '\0' ? 1 : 2;
  }
  // regexpClass is left out on purpose: in "/[/]/" the slash between the brackets is content, the
  // "]" returns to regexp, and only the last slash ends the literal.
  bool ends = (c.js == JsState::doubleString && ch == '"') ||
              (c.js == JsState::singleString && ch == '\'') ||
              (c.js == JsState::templateString && ch == '`') ||
              (c.js == JsState::regexp && ch == '/');
  if (ends) {
    c.js = JsState::code;
    c.jsLast = ')';  // a literal is an operand: a "/" after it divides
    c.jsWord.clear();
  } else if (c.js == JsState::regexp && ch == '[') {
    c.js = JsState::regexpClass;
  } else if (c.js == JsState::regexpClass && ch == ']') {
    c.js = JsState::regexp;
  } else if ((ch == '\n' || ch == '\r') && c.js != JsState::templateString) {
    c.js = JsState::code;  // unterminated literal; the script is broken anyway
  }
  return 1;
}

}  // namespace

// Advances a JavaScript context over text[i] (and sometimes text[i + 1]);
// returns how many bytes it took. Comments are written only when keepComments.
std::size_t stepJs(HtmlContext& c, std::string_view text, std::size_t i, bool keepComments,
                   std::string& out) {
  char ch = text[i];
  // A zero stands for the end of the text. Two bytes are taken only after next has matched a real
  // character, so the count never runs past the end.
  char next = i + 1 < text.size() ? text[i + 1] : '\0';
  // An escape left over from the previous piece is settled before the state is looked at, so this
  // byte cannot close the literal.
  if (c.jsEscaped) {
    c.jsEscaped = false;
    out += ch;
    return 1;
  }
  switch (c.js) {
    case JsState::code:
      return stepJsCode(c, ch, next, keepComments, out);
    case JsState::doubleString:
    case JsState::singleString:
    case JsState::templateString:
    case JsState::regexp:
    case JsState::regexpClass:
      return stepJsLiteral(c, ch, next, out);
    case JsState::lineComment:
      if (ch == '\n' || ch == '\r') {
        c.js = JsState::code;
        out += ch;  // the line break belongs to the code
      } else if (keepComments) {
        out += ch;
      }
      return 1;
    case JsState::blockComment:
      if (ch == '*' && next == '/') {
        c.js = JsState::code;
        if (keepComments) out += "*/";
        return 2;
      }
      if (keepComments) out += ch;
      return 1;
  }
  return 1;
}

std::size_t stepCss(HtmlContext& c, std::string_view text, std::size_t i, std::string& out) {
  char ch = text[i];
  char next = i + 1 < text.size() ? text[i + 1] : '\0';
  // CSS is kept whole, comments included, so the byte is written before the state is known; the
  // branches below add only a second byte.
  out += ch;
  switch (c.css) {
    case CssState::code:
      if (ch == '"')
        c.css = CssState::doubleString;
      else if (ch == '\'')
        c.css = CssState::singleString;
      else if (ch == '/' && next == '*') {
        c.css = CssState::comment;
        out += next;
        return 2;
      }
      return 1;
    case CssState::doubleString:
    case CssState::singleString:
      if (ch == '\\' && next != '\0') {
        out += next;
        return 2;
      }
      // A bare line break ends a string of either kind, so a missing quote does not swallow the
      // rest of the sheet; an escaped one was taken above and the string goes on.
      if ((c.css == CssState::doubleString && ch == '"') ||
          (c.css == CssState::singleString && ch == '\'') || ch == '\n')
        c.css = CssState::code;
      return 1;
    case CssState::comment:
      if (ch == '*' && next == '/') {
        c.css = CssState::code;
        out += next;
        return 2;
      }
      return 1;
  }
  return 1;
}

}  // namespace quirel::page
